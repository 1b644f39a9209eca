/*
 * Clears the null devices before selecting the named systems, and clears them again after the
 * defaults are back, so one scope's records do not reach the next.
 */
#include "tests/support/ScopedAudioSystems.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioSystems.h"
#include "platform/audio/NullAudio.h"

namespace test {

ScopedAudioSystems::ScopedAudioSystems(const std::vector<std::string>& names) {
    plat::NullAudio::Instance().Clear();
    std::string error;
    EXPECT_TRUE(plat::SelectAudioSystems(names, &error)) << error;
}

ScopedAudioSystems::~ScopedAudioSystems() {
    plat::SelectAudioSystems(plat::DefaultAudioSystems());
    plat::NullAudio::Instance().Clear();
}

}  // namespace test
