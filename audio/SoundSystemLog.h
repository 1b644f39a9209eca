#pragma once

// Sends the sound systems' own messages (libasound's error printing) to the program's log, tagged "AUDIO", as
// failures. Called by the audio objects that reach the devices; the first call sets it up for the process.
namespace audio {

void RouteSoundSystemLog();

}  // namespace audio
