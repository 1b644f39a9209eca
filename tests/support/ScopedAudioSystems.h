#pragma once

#include <string>
#include <vector>

namespace test {

// Chooses the sound systems behind the wave devices for the length of a scope, with the null devices' script and
// records cleared; the default systems come back at its end.
class ScopedAudioSystems {
public:
    explicit ScopedAudioSystems(const std::vector<std::string>& names);
    ~ScopedAudioSystems();
    ScopedAudioSystems(const ScopedAudioSystems&) = delete;
    ScopedAudioSystems& operator=(const ScopedAudioSystems&) = delete;
};

}  // namespace test
