#include <gtest/gtest.h>

#include <map>

#include "audio/CAmplifier.h"
#include "audio/CRecordAmplifier.h"
#include "tests/audio/RecordingFilter.h"

namespace {

const CAudioFormat kPcm16(16, 1, 32000);
const CAudioFormat kPcm8(8, 1, 8000);

// The contact list and a channel as the amplifier reaches them; either can go away while a message plays.
struct FakeContacts {
    CAmplifier::ContactGain Gains() {
        return [this](const std::wstring& name) -> std::optional<int> {
            if (!listAlive) {
                return std::nullopt;
            }
            const auto it = gains.find(name);
            return it == gains.end() ? 0 : it->second;
        };
    }
    CAmplifier::ChannelMute Mutes() {
        return [this](const std::wstring& name) -> std::optional<bool> {
            if (!channelAlive) {
                return std::nullopt;
            }
            return muted.count(name) != 0;
        };
    }

    std::map<std::wstring, int> gains;
    std::map<std::wstring, bool> muted;
    bool listAlive = true;
    bool channelAlive = true;
};

struct Chain {
    std::shared_ptr<CAmplifier> amplifier;
    std::shared_ptr<test::RecordingFilter> sink = std::make_shared<test::RecordingFilter>();

    std::vector<std::int16_t> Push(const std::vector<std::int16_t>& samples, std::uint32_t index = 0,
                                   const CAudioFormat* format = &kPcm16) {
        amplifier->ProcessBuffer(test::MakeSamples(samples, format, index));
        return test::SamplesOf(sink->received.back().bytes);
    }
};

Chain MakeChain(std::shared_ptr<CAmplifier> amplifier) {
    Chain chain{std::move(amplifier)};
    chain.amplifier->SetDestination(chain.sink);
    return chain;
}

Chain PlainAmplifier(int gainDb) {
    return MakeChain(
        std::make_shared<CAmplifier>(nullptr, nullptr, AmplifiedVoice{L"anna", false, L"", false}, gainDb));
}

TEST(Amplifier, ScalesRoundsAndClamps) {
    struct Case {
        int gainDb;
        std::int16_t in;
        std::int16_t out;
    };
    const Case cases[] = {
        {0, 12345, 12345}, {0, -32768, -32768}, {6, 20000, 32767}, {6, -20000, -32768},
        {6, 1000, 1995},   {6, -1000, -1995},   {-6, 1000, 501},   {-6, -1000, -501},
        {-6, 1, 1},        {-6, -1, -1},        {20, 3276, 32760}, {20, 3277, 32767},
    };
    for (const auto& c : cases) {
        auto chain = PlainAmplifier(c.gainDb);
        EXPECT_EQ(chain.Push({c.in}), std::vector<std::int16_t>{c.out}) << c.gainDb << " dB on " << c.in;
    }
}

TEST(Amplifier, PushesTheSameDescriptorAndArray) {
    auto chain = PlainAmplifier(6);
    auto buffer = test::MakeSamples({100, 200}, &kPcm16, 5);
    buffer.time = 777;
    buffer.duration = 20;
    chain.amplifier->ProcessBuffer(buffer);
    const auto& out = chain.sink->received.back();
    EXPECT_EQ(out.data, buffer.data.get());
    EXPECT_EQ(out.index, 5u);
    EXPECT_EQ(out.time, 777u);
    EXPECT_EQ(out.duration, 20u);
    EXPECT_EQ(out.format, &kPcm16);
}

TEST(Amplifier, LeavesBuffersItCannotReadUnchanged) {
    auto chain = PlainAmplifier(6);
    // 8-bit audio, a buffer without a format and a single byte all pass as they came.
    chain.amplifier->ProcessBuffer(test::MakeSamples({1000}, &kPcm8));
    EXPECT_EQ(test::SamplesOf(chain.sink->received.back().bytes), std::vector<std::int16_t>{1000});
    chain.amplifier->ProcessBuffer(test::MakeSamples({1000}, nullptr));
    EXPECT_EQ(test::SamplesOf(chain.sink->received.back().bytes), std::vector<std::int16_t>{1000});
    auto single = test::MakeBytes({0x7F});
    single.format = &kPcm16;
    chain.amplifier->ProcessBuffer(single);
    EXPECT_EQ(chain.sink->received.back().bytes, std::vector<std::uint8_t>{0x7F});
    // An odd last byte is not half a sample to scale.
    auto odd = test::MakeBytes({0xE8, 0x03, 0x55});
    odd.format = &kPcm16;
    chain.amplifier->ProcessBuffer(odd);
    EXPECT_EQ(chain.sink->received.back().bytes, (std::vector<std::uint8_t>{0xCB, 0x07, 0x55}));
}

TEST(Amplifier, AddsTheContactsOwnGain) {
    FakeContacts contacts;
    contacts.gains[L"anna"] = 6;
    auto amplifier =
        std::make_shared<CAmplifier>(contacts.Gains(), nullptr, AmplifiedVoice{L"anna", false, L"", false}, 0);
    EXPECT_TRUE(amplifier->IsActive());
    EXPECT_EQ(MakeChain(amplifier).Push({20000}), std::vector<std::int16_t>{32767});

    contacts.gains[L"anna"] = -6;
    auto cancelled =
        std::make_shared<CAmplifier>(contacts.Gains(), nullptr, AmplifiedVoice{L"anna", false, L"", false}, 6);
    EXPECT_FALSE(cancelled->IsActive());
}

TEST(Amplifier, AMutedAuthorGivesZerosOfTheSameLength) {
    FakeContacts contacts;
    contacts.muted[L"bert"] = true;
    const AmplifiedVoice voice{L"Ops channel", true, L"bert", true};
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.Gains(), contacts.Mutes(), voice, 0));
    EXPECT_EQ(chain.Push({1000, -1000, 32767}), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(chain.sink->received.size(), 1u);
}

TEST(Amplifier, ChannelMuteAppliesOnlyToChannelMessagesThatAskForIt) {
    FakeContacts contacts;
    contacts.muted[L"bert"] = true;
    contacts.muted[L"Ops channel"] = true;
    const AmplifiedVoice cases[] = {
        {L"Ops channel", true, L"bert", false},  // the message does not apply the channel's mute
        {L"Ops channel", true, L"", true},       // no author: the item's own name, and no channel link
        {L"bert", false, L"bert", true},         // a plain contact has no channel
    };
    for (const auto& voice : cases) {
        auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.Gains(), contacts.Mutes(), voice, 0));
        EXPECT_EQ(chain.Push({1000}), std::vector<std::int16_t>{1000});
    }
}

TEST(Amplifier, ChangesApplyAtEveryEighthPacket) {
    FakeContacts contacts;
    const AmplifiedVoice voice{L"Ops channel", true, L"bert", true};
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.Gains(), contacts.Mutes(), voice, 0));
    contacts.muted[L"bert"] = true;
    contacts.gains[L"bert"] = 6;
    for (std::uint32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(chain.Push({1000}, index), std::vector<std::int16_t>{1000}) << index;
    }
    EXPECT_EQ(chain.Push({1000}, 7), std::vector<std::int16_t>{0});
    contacts.muted.clear();
    EXPECT_EQ(chain.Push({1000}, 8), std::vector<std::int16_t>{0});
    EXPECT_EQ(chain.Push({1000}, 15), std::vector<std::int16_t>{1995});
}

TEST(Amplifier, KeepsItsStateWhenTheContactsAreGone) {
    FakeContacts contacts;
    contacts.muted[L"bert"] = true;
    contacts.gains[L"bert"] = 6;
    const AmplifiedVoice voice{L"Ops channel", true, L"bert", true};
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.Gains(), contacts.Mutes(), voice, 0));
    contacts.listAlive = false;
    contacts.channelAlive = false;
    // The mute stays as last read; the contact's adjustment is dropped with the list.
    EXPECT_EQ(chain.Push({1000}, 7), std::vector<std::int16_t>{0});
    contacts.channelAlive = true;
    contacts.muted.clear();
    EXPECT_EQ(chain.Push({1000}, 15), std::vector<std::int16_t>{1000});
}

TEST(RecordAmplifier, RereadsTheSettingAtEveryEighthPacket) {
    int settingDb = 0;
    auto amplifier = std::make_shared<CRecordAmplifier>([&] { return settingDb; });
    EXPECT_FALSE(amplifier->IsActive());
    auto chain = MakeChain(amplifier);

    settingDb = 6;
    for (std::uint32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(chain.Push({20000}, index), std::vector<std::int16_t>{20000}) << index;
    }
    EXPECT_EQ(chain.Push({20000}, 7), std::vector<std::int16_t>{32767});
    EXPECT_TRUE(amplifier->IsActive());
    settingDb = 0;
    EXPECT_EQ(chain.Push({20000}, 9), std::vector<std::int16_t>{32767});
    EXPECT_EQ(chain.Push({20000}, 23), std::vector<std::int16_t>{20000});
}

TEST(RecordAmplifier, TakesTheSettingAtConstruction) {
    EXPECT_TRUE(CRecordAmplifier([] { return -3; }).IsActive());
    EXPECT_FALSE(CRecordAmplifier([] { return 0; }).IsActive());
}

}  // namespace
