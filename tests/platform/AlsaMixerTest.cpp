#include "platform/audio/AlsaMixer.h"

#include <gtest/gtest.h>

#include "platform/audio/NullAudio.h"

namespace {

TEST(AlsaMixer, APcmDeviceOfACardUsesThatCardsControlDevice) {
    const struct {
        const char* device;
        const char* control;
    } cases[] = {
        {"hw:CARD=PCH,DEV=0", "hw:CARD=PCH"},
        {"plughw:CARD=Device,DEV=3", "hw:CARD=Device"},
        {"sysdefault:CARD=PCH", "hw:CARD=PCH"},
        {"front:CARD=Generic,DEV=0", "hw:CARD=Generic"},
        {"default", "default"},
        {"pulse", "pulse"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::AlsaControlName(c.device), c.control) << c.device;
    }
}

TEST(AlsaMixer, TheOtherSystemsDevicesHaveNone) {
    EXPECT_EQ(plat::OpenAlsaMixer(plat::AudioFlow::Render, plat::NullAudio::kDeviceName), nullptr);
    EXPECT_EQ(plat::OpenAlsaMixer(plat::AudioFlow::Capture, ""), nullptr);
}

}  // namespace
