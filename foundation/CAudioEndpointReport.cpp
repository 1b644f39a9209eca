/*
 * Builds the sound-device text by appending to a string that the caller owns. Finish asks for the
 * device list of playback, then of recording, and hands each to AppendAudioEndpointSection, which
 * writes a heading, a numbered line per active device and, through AppendSession, a line per audio
 * session. A device without a volume turns the returned flag false, but the text is still written
 * to its end.
 */
#include "foundation/CAudioEndpointReport.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <cmath>

namespace {

const wchar_t* OnOff(bool on) {
    return on ? L"ON" : L"off";
}

// Inactive leaves the switch for the shared last return, so a value outside the enumerators also
// reads as inactive.
const wchar_t* StateText(plat::AudioSessionState state) {
    switch (state) {
        case plat::AudioSessionState::Active:
            return L"[Active], ";
        case plat::AudioSessionState::Expired:
            return L"[Expired], ";
        case plat::AudioSessionState::Inactive:
            break;
    }
    return L"[Inactive], ";
}

// The system-sounds flag wins over the path. Otherwise only the part after the last slash of
// either kind is kept: "C:\Apps\player.exe" gives "player.exe", and a path without a slash is used
// whole.
std::wstring SessionName(const plat::AudioSession& session) {
    if (session.systemSounds) {
        return L"<System sounds>";
    }
    if (session.processImagePath.empty()) {
        return L"<Unknown>";
    }
    const auto separator = session.processImagePath.find_last_of(L"/\\");
    return separator == std::wstring::npos ? session.processImagePath : session.processImagePath.substr(separator + 1);
}

long Percent(float scalar) {
    // Rounds to the nearest whole percent: 0.456 becomes 45.6 and then 46, where a plain cast
    // would give 45.
    return std::lround(scalar * 100);
}

void AppendSession(std::wstring& text, const plat::AudioSession& session) {
    text += L"\n\t\t" + SessionName(session) + L": " + StateText(session.state);
    if (session.hasVolume) {
        text += fmt::format(L": level {}% , Mute: {}", Percent(session.volume), OnOff(session.mute));
    }
}

}  // namespace

bool foundation::AppendAudioEndpointSection(std::wstring& text, plat::AudioFlow flow,
                                            const plat::AudioEndpointList& endpoints, const std::wstring& selectedId) {
    text += flow == plat::AudioFlow::Render ? L"\nPlayback audio devices" : L"\nRecording audio devices";
    bool complete = true;
    int number = 0;
    for (const auto& endpoint : endpoints.active) {
        // Numbering starts at 0 and starts again in each section.
        text += fmt::format(L"\n\t{}. {}", number++, endpoint.friendlyName);
        // The test for an empty id keeps a device without one from matching an empty default id;
        // the selection test below needs it for the same reason when nothing is selected.
        if (!endpoint.id.empty() && endpoint.id == endpoints.defaultCommunicationsId) {
            text += L" [Default]";
        }
        if (!endpoint.id.empty() && endpoint.id == selectedId) {
            text += L" [Selected]";
        }
        if (endpoint.hasVolume) {
            text += fmt::format(L"; device level {}% ({:.1f} dB), Mute: {}", Percent(endpoint.volumeScalar),
                                endpoint.volumeDb, OnOff(endpoint.mute));
        } else {
            complete = false;
        }
        for (const auto& session : endpoint.sessions) {
            AppendSession(text, session);
        }
    }
    return complete;
}

CAudioEndpointReport::CAudioEndpointReport(std::wstring selectedRecordingId, std::wstring selectedPlaybackId)
    : m_selectedRecordingId(std::move(selectedRecordingId)), m_selectedPlaybackId(std::move(selectedPlaybackId)) {}

bool CAudioEndpointReport::Finish(std::wstring& text) const {
    // Both results are stored before they are combined. Calling the functions inside the && would
    // drop the recording section whenever the playback section returned false.
    const bool playback = foundation::AppendAudioEndpointSection(
        text, plat::AudioFlow::Render, plat::ListAudioEndpoints(plat::AudioFlow::Render), m_selectedPlaybackId);
    const bool recording = foundation::AppendAudioEndpointSection(
        text, plat::AudioFlow::Capture, plat::ListAudioEndpoints(plat::AudioFlow::Capture), m_selectedRecordingId);
    text += L"\n\n";
    return playback && recording;
}
