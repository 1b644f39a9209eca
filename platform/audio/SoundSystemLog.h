#pragma once

#include <functional>
#include <string_view>

namespace plat {

// Where the sound systems' own messages (libasound's error printing) go: to the program's log once the audio engine
// sets a sink, nowhere before. Any thread may write.
void SetSoundSystemLog(std::function<void(std::wstring_view line)> sink);
void WriteSoundSystemLog(std::wstring_view line);

}  // namespace plat
