/*
 * Supplies the common device list with the wave-in calls for counting, messaging and querying
 * devices; a device whose query fails yields no capabilities.
 */
#include "audio/CRecordDevices.h"

#include "platform/audio/WaveIn.h"

namespace {

std::optional<CSoundDevicesData::WaveCaps> RecordCaps(plat::UINT id) {
    plat::WAVEINCAPSW caps;
    if (plat::waveInGetDevCapsW(id, &caps, sizeof caps) != plat::MMSYSERR_NOERROR) {
        return std::nullopt;
    }
    return CSoundDevicesData::WaveCaps{caps.szPname, caps.dwFormats};
}

}  // namespace

CRecordDevices::CRecordDevices()
    : CSoundDevicesData(plat::AudioFlow::Capture, {&plat::waveInGetNumDevs, &plat::waveInMessage, &RecordCaps}) {}
