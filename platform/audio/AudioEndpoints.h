#pragma once

#include <string>
#include <vector>

namespace plat {

// The sound devices of the system as the program's diagnostics report them: the active endpoints of one
// direction with their volume and the audio sessions that play through them.

enum class AudioFlow { Render, Capture };

enum class AudioSessionState { Inactive, Active, Expired };

struct AudioSession {
    std::wstring processImagePath;  // empty when unknown
    bool systemSounds = false;
    AudioSessionState state = AudioSessionState::Inactive;
    bool hasVolume = false;
    float volume = 0;  // 0..1
    bool mute = false;
};

struct AudioEndpoint {
    std::wstring id;
    std::wstring friendlyName;
    bool hasVolume = false;
    float volumeScalar = 0;  // 0..1
    float volumeDb = 0;
    bool mute = false;
    std::vector<AudioSession> sessions;
};

struct AudioEndpointList {
    std::wstring defaultCommunicationsId;
    std::vector<AudioEndpoint> active;
};

// The devices of the chosen sound systems (AudioSystems.h): an endpoint's id is the device's name, its friendly
// name the device's description, the default the wave mapper's device when it is listed. Volumes, mutes and
// sessions are not known here.
AudioEndpointList ListAudioEndpoints(AudioFlow flow);

}  // namespace plat
