/*
 * Pushes sample buffers through an amplifier into a recording sink and compares what arrives.
 * CAmplifier combines a fixed gain with the gain the contact list holds for the speaker and with a
 * channel's local mute; CRecordAmplifier takes its gain from the client's settings. Both read
 * these values at construction and again only at packets whose index is 7, 15, 23 and so on. Tests
 * therefore choose the packet index with care, since a change between those packets is not heard
 * yet.
 */
#include <gtest/gtest.h>

#include <memory>

#include "audio/CAmplifier.h"
#include "audio/CRecordAmplifier.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "tests/audio/ClientSettings.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

namespace {

// Buffers carry a pointer to their format, not a copy, so the formats live at namespace scope; one
// test compares that very address.
const CAudioFormat kPcm16(16, 1, 32000);
const CAudioFormat kPcm8(8, 1, 8000);

// The contact list and a channel as the amplifier reaches them; either can go away while a message plays.
struct Contacts {
    Contacts() { list->Reset(true); }

    // A plain contact's voice has no author and does not ask for the channel's mute.
    AmplifiedVoice From(const std::wstring& contact) const {
        return {std::make_shared<BUDDY_::CBuddy>(contact, list->GetModelLockPtr()), L"", false};
    }
    AmplifiedVoice InChannel(const std::wstring& author, bool muteCheck) const { return {channel, author, muteCheck}; }

    // The list is built with a pointer to the client, so the client is declared first and
    // destroyed after it.
    test::RecordingClient client;
    std::shared_ptr<BUDDY_::CBuddyList> list =
        std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> channel =
        std::make_shared<BUDDY_::CChannel>(L"Ops channel", 1, std::make_shared<THREAD_MISC::CLock>());
};

struct Chain {
    std::shared_ptr<CAmplifier> amplifier;
    std::shared_ptr<test::RecordingFilter> sink = std::make_shared<test::RecordingFilter>();

    // Returns what the sink received last. The amplifier must pass on a buffer at each push,
    // because back() on an empty list is undefined. The index matters wherever a changed setting
    // has to be read.
    std::vector<std::int16_t> Push(const std::vector<std::int16_t>& samples, std::uint32_t index = 0,
                                   const CAudioFormat* format = &kPcm16) {
        amplifier->ProcessBuffer(test::MakeSamples(samples, format, index));
        return test::SamplesOf(sink->received.back().bytes);
    }
};

Chain MakeChain(std::shared_ptr<CAmplifier> amplifier) {
    // Only the amplifier is given, so the sink comes from its default initialiser. The parameter
    // is moved from here, so the next line goes through chain.amplifier.
    Chain chain{std::move(amplifier)};
    chain.amplifier->SetDestination(chain.sink);
    return chain;
}

Chain PlainAmplifier(int gainDb) {
    // The empty weak pointer means no contact list, so the gain given here is the only one that
    // counts.
    return MakeChain(
        std::make_shared<CAmplifier>(std::weak_ptr<BUDDY_::CBuddyList>(), Contacts().From(L"anna"), gainDb));
}

TEST(Amplifier, ScalesRoundsAndClamps) {
    struct Case {
        int gainDb;
        std::int16_t in;
        std::int16_t out;
    };
    // 6 dB is a factor of about 1.9953: 1000 becomes 1995, and 20000 would be 39905 and is held at
    // 32767. -6 dB is about 0.5012, so 1 gives 0.50 and rounds away from zero to 1. 20 dB is
    // exactly 10: 3276 still fits as 32760, while 3277 would be 32770 and is clamped.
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
    // The sound is scaled in place: the sink sees the very array that was pushed in, so the
    // caller's samples change too.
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
    // One byte is less than a 16-bit sample, so there is nothing to scale.
    auto single = test::MakeBytes({0x7F});
    single.format = &kPcm16;
    chain.amplifier->ProcessBuffer(single);
    EXPECT_EQ(chain.sink->received.back().bytes, std::vector<std::uint8_t>{0x7F});
    // An odd last byte is not half a sample to scale.
    auto odd = test::MakeBytes({0xE8, 0x03, 0x55});
    // E8 03 is 1000 in little-endian order and becomes 1995, which is CB 07. The lone 55 passes
    // unchanged.
    odd.format = &kPcm16;
    chain.amplifier->ProcessBuffer(odd);
    EXPECT_EQ(chain.sink->received.back().bytes, (std::vector<std::uint8_t>{0xCB, 0x07, 0x55}));
}

TEST(Amplifier, AddsTheContactsOwnGain) {
    Contacts contacts;
    contacts.list->SetAmplification(L"anna", 6);
    // The amplifier's own gain is 0 dB, so only the contact's 6 dB can make it active and push
    // 20000 into the clamp.
    auto amplifier = std::make_shared<CAmplifier>(contacts.list, contacts.From(L"anna"), 0);
    EXPECT_TRUE(amplifier->IsActive());
    EXPECT_EQ(MakeChain(amplifier).Push({20000}), std::vector<std::int16_t>{32767});

    contacts.list->SetAmplification(L"anna", -6);
    // The two gains add up in decibels: -6 + 6 = 0, which leaves nothing to do.
    auto cancelled = std::make_shared<CAmplifier>(contacts.list, contacts.From(L"anna"), 6);
    EXPECT_FALSE(cancelled->IsActive());
}

TEST(Amplifier, AMutedAuthorGivesZerosOfTheSameLength) {
    Contacts contacts;
    contacts.channel->AddUserMutedLocally(L"bert");
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.list, contacts.InChannel(L"bert", true), 0));
    // A muted voice still sends its buffer on, silent and equally long, so the filters behind it
    // receive every packet.
    EXPECT_EQ(chain.Push({1000, -1000, 32767}), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(chain.sink->received.size(), 1u);
}

TEST(Amplifier, ChannelMuteAppliesOnlyToChannelMessagesThatAskForIt) {
    Contacts contacts;
    contacts.channel->AddUserMutedLocally(L"bert");
    // The channel's own name is muted as well. The second case would fall silent if the item's
    // name, used in place of a missing author, were checked against the mute list.
    contacts.channel->AddUserMutedLocally(L"Ops channel");
    const AmplifiedVoice cases[] = {
        contacts.InChannel(L"bert", false),            // the message does not apply the channel's mute
        contacts.InChannel(L"", true),                 // no author: the item's own name, and no channel link
        {contacts.From(L"bert").item, L"bert", true},  // a plain contact has no channel
    };
    for (const auto& voice : cases) {
        auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.list, voice, 0));
        EXPECT_EQ(chain.Push({1000}), std::vector<std::int16_t>{1000});
    }
}

TEST(Amplifier, ChangesApplyAtEveryEighthPacket) {
    Contacts contacts;
    // The amplifier is built before the mute and the gain are set, so it starts unmuted at 0 dB
    // and must learn of both later.
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.list, contacts.InChannel(L"bert", true), 0));
    contacts.channel->AddUserMutedLocally(L"bert");
    contacts.list->SetAmplification(L"bert", 6);
    for (std::uint32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(chain.Push({1000}, index), std::vector<std::int16_t>{1000}) << index;
    }
    // Index 7 is the eighth packet and the first to read again; mute wins over the 6 dB read with
    // it.
    EXPECT_EQ(chain.Push({1000}, 7), std::vector<std::int16_t>{0});
    contacts.channel->RemoveUserMutedLocally(L"bert");
    // Index 8 still uses the mute read at 7. At 15 the removed mute and the 6 dB both take effect,
    // giving 1995.
    EXPECT_EQ(chain.Push({1000}, 8), std::vector<std::int16_t>{0});
    EXPECT_EQ(chain.Push({1000}, 15), std::vector<std::int16_t>{1995});
}

TEST(Amplifier, DropsTheContactsAdjustmentWithTheList) {
    Contacts contacts;
    contacts.list->SetAmplification(L"bert", 6);
    auto chain = MakeChain(std::make_shared<CAmplifier>(contacts.list, contacts.InChannel(L"bert", true), 0));
    EXPECT_EQ(chain.Push({1000}, 0), std::vector<std::int16_t>{1995});
    // The amplifier does not keep the list alive, so this ends it. The read at index 7 finds no
    // list and falls back to the amplifier's own 0 dB.
    contacts.list.reset();
    EXPECT_EQ(chain.Push({1000}, 7), std::vector<std::int16_t>{1000});
}

TEST(Amplifier, KeepsTheMuteAsLastReadWhenTheChannelIsGone) {
    Contacts contacts;
    contacts.channel->AddUserMutedLocally(L"bert");
    auto amplifier = std::make_shared<CAmplifier>(contacts.list, contacts.InChannel(L"bert", true), 0);
    auto chain = MakeChain(amplifier);
    // Unlike the list's gain, the mute survives the loss of its source: later reads have no
    // channel to ask and keep the last answer.
    contacts.channel.reset();
    EXPECT_EQ(chain.Push({1000}, 7), std::vector<std::int16_t>{0});
    EXPECT_EQ(chain.Push({1000}, 15), std::vector<std::int16_t>{0});
}

// The controller's settings as the record amplifier reads them.
class RecordAmplifierTest : public ::testing::Test {
protected:
    // The settings are built on the client by reference, so the client has to come first.
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
};

TEST_F(RecordAmplifierTest, RereadsTheSettingAtEveryEighthPacket) {
    m_settings.Store().SetRecordAmplifierGain(0);
    auto amplifier = std::make_shared<CRecordAmplifier>(&m_client);
    EXPECT_FALSE(amplifier->IsActive());
    auto chain = MakeChain(amplifier);

    // The amplifier was built at 0 dB, so the new gain stays unheard for the indices 0 to 6.
    m_settings.Store().SetRecordAmplifierGain(6);
    for (std::uint32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(chain.Push({20000}, index), std::vector<std::int16_t>{20000}) << index;
    }
    EXPECT_EQ(chain.Push({20000}, 7), std::vector<std::int16_t>{32767});
    EXPECT_TRUE(amplifier->IsActive());
    m_settings.Store().SetRecordAmplifierGain(0);
    // The index decides, not the number of packets pushed: 9 reads nothing anew, while 23 = 2 * 8
    // + 7 does, although 15 was never pushed.
    EXPECT_EQ(chain.Push({20000}, 9), std::vector<std::int16_t>{32767});
    EXPECT_EQ(chain.Push({20000}, 23), std::vector<std::int16_t>{20000});
}

TEST_F(RecordAmplifierTest, TakesTheSettingAtConstruction) {
    // A negative gain counts as active too; only 0 dB does not.
    m_settings.Store().SetRecordAmplifierGain(-3);
    EXPECT_TRUE(CRecordAmplifier(&m_client).IsActive());
    m_settings.Store().SetRecordAmplifierGain(0);
    EXPECT_FALSE(CRecordAmplifier(&m_client).IsActive());
}

TEST(RecordAmplifier, WithoutSettingsPassesTheSoundUnchanged) {
    // This client was given no settings, and the null client below must be accepted the same way.
    test::RecordingClient client;
    EXPECT_FALSE(CRecordAmplifier(&client).IsActive());
    EXPECT_FALSE(CRecordAmplifier(nullptr).IsActive());
}

}  // namespace
