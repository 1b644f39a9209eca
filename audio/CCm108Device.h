#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/CRadioEventProvider.h"
#include "audio/RadioWorker.h"
#include "foundation/CLock.h"
#include "foundation/CRadioPortSettings.h"
#include "platform/kernel/UniqueFd.h"

class CClient;

namespace DEVICES {

class CEnumerateCm108;

// The radio interface on the GPIO pins of a CM108-family USB sound chip, through its hidraw device. Transmit drives
// the pin of the transmit side's cm108Signal at its level; receive watches the line of the receive side's
// cm108Signal in the chip's input reports: the first data byte holds the buttons (bit 0 VOL UP, bit 1 VOL DN), the
// second the GPIO pins (bit 0 GPIO1 to bit 3 GPIO4).
class CCm108Device : public CRadioEventProvider {
public:
    // Output reports: the report number 0, a control byte, the GPIO data, the GPIO direction and a last byte.
    using Report = std::array<std::uint8_t, 5>;

    // Reads the radio settings, opens the devices and, when the receive side is on a CM108, starts the worker.
    explicit CCm108Device(CClient* controller);
    ~CCm108Device() override;
    CCm108Device(const CCm108Device&) = delete;
    CCm108Device& operator=(const CCm108Device&) = delete;

    // Called on the controller's threads.
    void OnTransmission(bool on) override;

private:
    // Opens `path`, else the first device when `path` names none of them; `path` becomes the one opened.
    std::shared_ptr<plat::UniqueFd> Open(std::wstring& path, const CEnumerateCm108& devices);
    // Under the lock: the report for the transmit state.
    Report TransmitReport() const;
    // The receive worker: each cycle writes a report, reads what the chip reported and waits 10 ms.
    void Receive(audio::RadioWorker& worker);
    void HandleReport(const std::uint8_t* report, std::size_t size);

    CClient* const m_controller;
    CRadioPortSettings m_tx;
    CRadioPortSettings m_rx;
    THREAD_MISC::CLock m_lock;
    // The same device when both sides use one.
    std::shared_ptr<plat::UniqueFd> m_rxDevice;
    std::shared_ptr<plat::UniqueFd> m_txDevice;
    bool m_txState = false;
    bool m_cosState = false;
    std::optional<audio::RadioWorker> m_worker;
};

}  // namespace DEVICES
