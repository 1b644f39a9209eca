/*
 * Feeds the microphone lookup with scripted capture devices and checks which name, if any, it
 * takes as the microphone. The presence check must agree with the lookup on each device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MicrophonePart.h"
#include "tests/support/ScriptedMixer.h"

namespace test {
namespace {

TEST(MicrophonePartTest, AMicrophoneIsNamedByTheDeviceOrOneOfItsMixerElements) {
    ScopedMixer mixers;
    struct Case {
        const char* device;
        std::wstring friendlyName;
        std::vector<std::string> elements;
        bool hasMixer;
        std::wstring part;
    };
    // The word must stand alone, in either case: "Dynamics", "Micro" and "Mics" do not count. The
    // device's own name wins, then the first matching element, so "Front Mic Boost" is found
    // before "Mic".
    const Case cases[] = {
        {"hw:CARD=USB,DEV=0", L"USB Microphone", {"Capture"}, true, L"USB Microphone"},
        {"hw:CARD=PCH,DEV=0", L"ALC892 Analog", {"Capture", "Front Mic Boost", "Mic"}, true, L"Front Mic Boost"},
        {"hw:CARD=Headset,DEV=0", L"Headset", {"Capture", "headset MIC"}, true, L"headset MIC"},
        {"hw:CARD=Line,DEV=0", L"Line In", {"Capture", "Line"}, true, L""},
        {"hw:CARD=Fx,DEV=0", L"Dynamics Processor", {"Capture", "Micro Trim", "Mics"}, true, L""},
        {"hw:CARD=Bare,DEV=0", L"Analog Input", {}, false, L""},
    };
    for (const Case& c : cases) {
        if (c.hasMixer) {
            ScriptedMixerElements elements;
            elements.names = c.elements;
            mixers->Add(plat::AudioFlow::Capture, c.device, elements);
        }
        plat::AudioEndpoint endpoint;
        // Widens the name character by character, which is right for plain ASCII; the temporary
        // string only supplies the length.
        endpoint.id = std::wstring(c.device, c.device + std::string(c.device).size());
        endpoint.friendlyName = c.friendlyName;
        EXPECT_EQ(audio::FindMicrophonePart(endpoint), c.part) << c.device;
        EXPECT_EQ(audio::HasMicrophonePart(endpoint), !c.part.empty()) << c.device;
    }
}

}  // namespace
}  // namespace test
