#pragma once

#include <functional>

#include "audio/CAmplifier.h"

// The gain stage of the capture chain: its whole gain is the user's microphone gain setting, read again every
// 8th packet so that a change applies during a transmission.
class CRecordAmplifier : public CAmplifier {
public:
    // `readGainDb` answers the current microphone gain setting in dB; called on the capture thread.
    explicit CRecordAmplifier(std::function<int()> readGainDb);

    void UpdateGain() override;

private:
    std::function<int()> m_readGainDb;
};
