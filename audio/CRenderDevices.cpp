/*
 * Supplies the common device list with the wave-out calls for counting, messaging and querying
 * devices; a device whose query fails yields no name or formats.
 */
#include "audio/CRenderDevices.h"

#include "platform/audio/WaveOut.h"

namespace {

std::optional<CSoundDevicesData::WaveCaps> RenderCaps(plat::UINT id) {
    plat::WAVEOUTCAPSW caps;
    if (plat::waveOutGetDevCapsW(id, &caps, sizeof caps) != plat::MMSYSERR_NOERROR) {
        return std::nullopt;
    }
    return CSoundDevicesData::WaveCaps{caps.szPname, caps.dwFormats};
}

}  // namespace

CRenderDevices::CRenderDevices()
    : CSoundDevicesData(plat::AudioFlow::Render, {&plat::waveOutGetNumDevs, &plat::waveOutMessage, &RenderCaps}) {}
