#pragma once

#include <memory>

#include "audio/CMuteInfo.h"
#include "audio/CVistaVolume.h"

namespace NMute {

// Watches the mute of a playback device through the CVistaVolume of its mixer.
class CVistaMute : public CMuteInfo {
public:
    using CMuteInfo::CMuteInfo;
    ~CVistaMute() override;

    // True when the record names an active playback device; its mixer's changes then call the change callback.
    bool Open(const CAudioDevice& device) override;
    // False without a device or when it cannot be muted.
    bool SetMute(bool on) override;
    bool IsMuted() override;
    // Once it returns the change callback is not running and is not called again.
    bool Close() override;

private:
    std::shared_ptr<CVistaVolume> m_volume;
    unsigned m_listenerId = 0;
};

}  // namespace NMute
