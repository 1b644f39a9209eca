#pragma once

#include "audio/CSoundDevicesData.h"

// The playback devices, listed when constructed.
class CRenderDevices : public CSoundDevicesData {
public:
    CRenderDevices();

    bool IsPlayback() override { return true; }
    bool IsCapture() override { return false; }
};
