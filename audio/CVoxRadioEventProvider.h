#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/CRadioEventProvider.h"

class CClient;

// The radio interface for radios keyed by voice: before the client transmits it plays a wake-up tone that opens
// the radio's own voice keying, and while it exists it tells the controller that reception is keyed by voice too
// when the receive side is.
class CVoxRadioEventProvider : public CRadioEventProvider {
public:
    // Reads the radio settings; the tone is made when the transmit side is keyed by voice with a wake-up length.
    explicit CVoxRadioEventProvider(CClient* controller);
    ~CVoxRadioEventProvider() override;
    CVoxRadioEventProvider(const CVoxRadioEventProvider&) = delete;
    CVoxRadioEventProvider& operator=(const CVoxRadioEventProvider&) = delete;

    // Plays the wake-up tone through the auxiliary player when a transmission starts.
    void OnTransmission(bool on) override;

private:
    CClient* const m_controller;
    bool m_txVox = false;
    bool m_rxVox = false;
    // 16-bit mono samples at 32000 Hz.
    std::shared_ptr<std::vector<std::uint8_t>> m_tone;
};
