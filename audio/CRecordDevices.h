#pragma once

#include "audio/CSoundDevicesData.h"

// The capture devices, listed when constructed. Every capture device counts as a microphone.
class CRecordDevices : public CSoundDevicesData {
public:
    CRecordDevices();

    bool IsPlayback() override { return false; }
    bool IsCapture() override { return true; }
};
