#pragma once

#include <string>

#include "platform/audio/AudioEndpoints.h"

// The sound-device part of the system information in logs and problem reports: every active playback and
// recording device with its volume and the programs playing through it, marking the system's default device and
// the one the user selected.
class CAudioEndpointReport {
public:
    CAudioEndpointReport(std::wstring selectedRecordingId, std::wstring selectedPlaybackId);

    // Appends the playback section, the recording section and two line breaks. False when a device's volume could
    // not be read (that device is listed without it).
    bool Finish(std::wstring& text) const;

private:
    std::wstring m_selectedRecordingId;
    std::wstring m_selectedPlaybackId;
};

namespace foundation {

// One section of the report for the devices of `flow`; false when a device's volume could not be read.
bool AppendAudioEndpointSection(std::wstring& text, plat::AudioFlow flow, const plat::AudioEndpointList& endpoints,
                                const std::wstring& selectedId);

}  // namespace foundation
