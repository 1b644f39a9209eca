#pragma once

#include "audio/CAmplifier.h"

class CClient;

// The gain stage of the capture chain: its whole gain is the user's microphone gain setting, read again every
// 8th packet so that a change applies during a transmission.
class CRecordAmplifier : public CAmplifier {
public:
    // The gain comes from the controller's settings; 0 dB while there are none.
    explicit CRecordAmplifier(CClient* controller);

    void UpdateGain() override;

private:
    CClient* m_controller;
};
