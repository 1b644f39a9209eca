/*
 * Drives CodecFactory through both of its products: encoders picked from what the recipients
 * report, and decoders picked by the codec name of an incoming message. The fixture turns Contact
 * values into buddies, sets the client's own rank and the settings store, and then judges the
 * result by codec name, output sample rate or one byte of the stream header. The Opus rate serves
 * as the gauge for ranks: 24000 at 100, 16000 from 20 to 99 and 8000 below 20. Rank and settings
 * have to be in place before an encoder is created.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <cstring>

#include "app/controller/CodecFactory.h"
#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "audio/CAudioFilterAmrInflateWin32.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpeexDeflateWin32.h"
#include "audio/CAudioFilterSpeexInflateWin32.h"
#include "audio/CJitterBuffersManager.h"
#include "client/ClientTypes.h"
#include "contacts/CBuddy.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "messaging/CMessageIn.h"
#include "tests/audio/ClientSettings.h"
#include "tests/support/RecordingClient.h"

namespace {

using controller::CodecFactory;

// What a recipient reports in its status.
struct Contact {
    // The defaults restrict nothing: online, all three codecs, the top rank and no large packets.
    // A case therefore names just the fields that it wants to limit the outcome.
    int status = BUDDY_::kStatusOnline;
    // Bit 1 stands for Opus, 2 for Speex and 4 for AMR. Where several are common to the group,
    // Opus goes before Speex and Speex before AMR.
    std::uint32_t features = 1 | 2 | 4;
    std::uint32_t cr = 100;
    int device = 0;
    int platform = 3;
};

class CodecFactoryTest : public ::testing::Test {
protected:
    // A settings file exists from the start: a policy counts only for a store read from one.
    CodecFactoryTest() {
        // An own rank of 100 leaves the limit to the recipients; tests that need another value set
        // it again before they create an encoder.
        m_client.SetResult("GetConnectionRank", 100);
        m_settings.Load("{}");
    }

    std::shared_ptr<BUDDY_::CBuddy> Buddy(const std::wstring& name, const Contact& contact) {
        auto buddy = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
        Report(*buddy, contact);
        return buddy;
    }

    static void Report(BUDDY_::CBuddy& buddy, const Contact& contact) {
        buddy.SetStatusInfo(CStatusRecord{L"", contact.status});
        buddy.SetFeatureMask(contact.features);
        buddy.SetCr(contact.cr);
        buddy.SetDevice(contact.device);
        buddy.SetPlatform(contact.platform);
    }

    // The encoder's codec name, "" for none.
    std::wstring CodecOf(const CodecFactory::Recipients& recipients) {
        const auto encoder = m_factory.CreateEncoder(recipients);
        return encoder ? encoder->GetCodecName() : L"";
    }

    // The rate the Opus encoder was configured to capture at: it follows the rank it was given.
    std::uint32_t OpusRateFor(const CodecFactory::Recipients& recipients) {
        const auto encoder = m_factory.CreateEncoder(recipients);
        // In these names the Inflate filters encode and the Deflate filters decode. Another codec
        // or no encoder fails the test here but does not end it, hence the null check on the
        // return.
        EXPECT_TRUE(std::dynamic_pointer_cast<CAudioFilterOpusInflateWin32>(encoder));
        return encoder ? encoder->GetOutputFormat().sampleRate : 0;
    }

    // The frames per packet of the stream header, which large packets for older mobiles raise from 6 to 24 while
    // forward error correction is off.
    int OpusFramesPerPacketFor(const CodecFactory::Recipients& recipients) {
        m_settings.Load(R"({"EnableFEC": false})");
        const auto encoder = m_factory.CreateEncoder(recipients);
        const CAudioFormat wide(16, 1, 16000);
        // The header is read between Start and Stop. A missing encoder or a failed start gives 0,
        // which matches neither of the expected counts, 6 and 24.
        if (!encoder || !encoder->Start({}, &wide)) {
            return 0;
        }
        const AudioHeaderDesc header = encoder->GetHeader();
        // The frame count is the third byte, so a header shorter than three bytes must not be
        // indexed.
        const int frames = header.length >= 3 ? header.data[2] : 0;
        encoder->Stop();
        return frames;
    }

    void LoadPolicy(const Json::Value& policy) { m_settings.Store().Load(L"", policy); }

    std::shared_ptr<MESSAGING::CMessageIn> Message(const std::string& codec, bool live = true) {
        auto message = std::make_shared<MESSAGING::CMessageIn>(&m_client, MESSAGING::Services{}, Buddy(L"alice", {}),
                                                               nullptr, live);
        message->SetCodecName(codec);
        return message;
    }

    // The order of these members matters: the settings, the jitter manager and the factory are
    // built from the ones above them, and the factory, declared last, is destroyed first, while
    // everything it was handed still exists.
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<CJitterBuffersManager> m_jitter = std::make_shared<CJitterBuffersManager>(&m_client);
    // 0 leaves the reported ranks in force; 100, set in one test below, replaces them.
    std::atomic<int> m_forcedRank{0};
    CodecFactory m_factory{&m_client, m_jitter, m_forcedRank};
};

// The masks of the recipients are in effect intersected: 1 | 4 with 2 | 4 leaves 4, hence AMR, and
// 1 with 2 leaves nothing, hence no encoder. A member that is offline, connecting or outside
// counts as decoding everything, so its mask of 0 is ignored and the other member decides. On
// standby the mask does count, and 0 rules out every codec.
TEST_F(CodecFactoryTest, EveryRecipientMustDecodeTheCodecAndOfflineOnesDecodeAny) {
    struct Case {
        const char* what;
        std::vector<Contact> contacts;
        std::wstring codec;
    };
    const Case cases[] = {
        {"no recipients", {}, L"opus"},
        {"all codecs", {{}, {}}, L"opus"},
        {"one without Opus", {{.features = 2 | 4}, {}}, L"speex"},
        {"an offline member", {{.features = 2}, {.status = BUDDY_::kStatusOffline, .features = 0}}, L"speex"},
        {"a connecting member", {{.features = 4}, {.status = BUDDY_::kStatusConnecting, .features = 0}}, L"amr"},
        {"an outside member", {{.features = 1}, {.status = BUDDY_::kStatusOutside, .features = 0}}, L"opus"},
        {"standby does not count as offline", {{.status = BUDDY_::kStatusStandby, .features = 0}}, L""},
        {"only AMR in common", {{.features = 1 | 4}, {.features = 2 | 4}}, L"amr"},
        {"nothing in common", {{.features = 1}, {.features = 2}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecFactory::Recipients recipients;
        for (const Contact& contact : c.contacts) {
            // Numbered by the length of the list so far, which keeps the names within a case
            // distinct: bob0, then bob1.
            recipients.push_back(Buddy(L"bob" + std::to_wstring(recipients.size()), contact));
        }
        EXPECT_EQ(CodecOf(recipients), c.codec);
    }
}

// The name "echo" sets this contact apart. Its mask still counts, so 2 gives Speex, but its rank
// of 0 and its device 2 with platform 1 do not; from another contact they would bring 8000 and 24
// frames.
TEST_F(CodecFactoryTest, AnEchoContactNarrowsTheCodecButNotTheRank) {
    EXPECT_EQ(CodecOf({Buddy(L"echo", {.features = 2})}), L"speex");
    EXPECT_EQ(OpusRateFor({Buddy(L"echo", {.cr = 0})}), 24000u);
    EXPECT_EQ(OpusFramesPerPacketFor({Buddy(L"echo", {.device = 2, .platform = 1})}), 6);
}

// The smallest of the own rank and the recipients' ranks decides. 100 with 99 falls to 16000 and
// 100 with 19 to 8000, while an own rank of 80 holds a recipient of 100 at 16000. The top rate
// needs a minimum of exactly 100: 150 beside 100 changes nothing, but 150 alone gives 16000. A
// negative own rank counts as low.
TEST_F(CodecFactoryTest, TheLowestRankOfTheRecipientsSetsTheRate) {
    struct Case {
        int ownRank;
        std::vector<std::uint32_t> ranks;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {100, {}, 24000},         {100, {100, 100}, 24000}, {100, {100, 99}, 16000}, {80, {100}, 16000},
        {100, {20}, 16000},       {100, {100, 19}, 8000},   {19, {100}, 8000},       {-1, {}, 8000},
        {100, {150, 100}, 24000}, {150, {}, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ownRank << ::testing::PrintToString(c.ranks));
        m_client.SetResult("GetConnectionRank", c.ownRank);
        CodecFactory::Recipients recipients;
        for (const std::uint32_t cr : c.ranks) {
            recipients.push_back(Buddy(L"bob" + std::to_wstring(recipients.size()), {.cr = cr}));
        }
        EXPECT_EQ(OpusRateFor(recipients), c.rate);
    }
}

TEST_F(CodecFactoryTest, AStatusWithoutARankPullsTheGroupDownUnlessTheRankIsForced) {
    // Built without the Buddy helper, because Report would set a rank. The mask of 1 keeps Opus
    // available, so the rate can still be read.
    auto bare = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    bare->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOnline});
    bare->SetFeatureMask(1);
    EXPECT_EQ(OpusRateFor({Buddy(L"carol", {}), bare}), 8000u);

    // The factory reads the override at each encoder, so that a change of the settings reaches the one made at start.
    m_forcedRank = 100;
    const auto encoder = m_factory.CreateEncoder({Buddy(L"carol", {.cr = 19}), bare});
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->GetOutputFormat().sampleRate, 24000u);
}

// Large packets take device 2 together with a platform below 3, and one such recipient is enough:
// carol asks for none, yet bob at 2/1 raises the count to 24. The last two cases show that a low
// platform on another device has no effect.
TEST_F(CodecFactoryTest, OnlyOlderMobilePlatformsAskForLargePackets) {
    struct Case {
        int device;
        int platform;
        int framesPerPacket;
    };
    const Case cases[] = {{2, 0, 24}, {2, 1, 24}, {2, 2, 24}, {2, 3, 6}, {2, 4, 6}, {2, 5, 6}, {1, 1, 6}, {0, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device << "/" << c.platform);
        EXPECT_EQ(
            OpusFramesPerPacketFor({Buddy(L"carol", {}), Buddy(L"bob", {.device = c.device, .platform = c.platform})}),
            c.framesPerPacket);
    }
}

// A configured rate other than 0 wins over the rank and is rounded down to 24000, 16000 or 8000,
// so 23999 at rank 100 gives 16000 and 48000 at rank 19 gives 24000. 0 leaves the choice to the
// rank. 0x80000000 would be negative as a signed 32-bit number but has to count as a high rate.
TEST_F(CodecFactoryTest, TheConfiguredRateOverridesTheRank) {
    struct Case {
        std::uint32_t samplesPerSecond;
        int rank;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {23999, 100, 16000}, {24000, 0, 24000}, {48000, 19, 24000},      {15999, 100, 8000},
        {16000, 0, 16000},   {0, 100, 24000},   {0, 99, 16000},          {0, 20, 16000},
        {0, 19, 8000},       {0, -1, 8000},     {0x80000000u, 0, 24000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.samplesPerSecond << " at rank " << c.rank);
        Json::Value policy;
        policy["CodecSamplesPerSecond"] = c.samplesPerSecond;
        LoadPolicy(policy);
        EXPECT_EQ(m_factory.GetCodecSampleRate(c.rank), c.rate);
        // With no recipients the client's own rank is the only one, so the encoder starts from the
        // same rank as the direct call above.
        m_client.SetResult("GetConnectionRank", c.rank);
        EXPECT_EQ(OpusRateFor({}), c.rate) << "the encoder agrees with the chain";
    }
}

TEST_F(CodecFactoryTest, TheStoreIsCopiedForTheEncoder) {
    // The fixture has loaded an empty object, so these are the values that the copy carries for
    // absent keys.
    const CodecSettings unset = controller::ReadCodecSettings(m_settings.Store());
    EXPECT_EQ(unset.codecQuality, -1);
    EXPECT_EQ(unset.codecComplexity, -1);
    EXPECT_EQ(unset.codecPacketLossRate, -1);
    EXPECT_EQ(unset.codecSamplesPerSecond, 0);
    EXPECT_EQ(unset.codecBitrate, 0);

    // The numbers here and in the policy all differ, so a field filled from the wrong key fails
    // its check.
    m_settings.Load(R"({"CodecPacketsPerSecond": 10, "CodecQuality": 7, "CodecComplexity": 3,
                        "CodecPacketLossRate": 15, "CodecEnableVbr": false, "EnableFEC": false,
                        "AmrPacketsPerSecond": 5, "AmrEnableDtx": false})");
    // The rates and bit rates count only when a policy sets them.
    Json::Value policy;
    policy["CodecSamplesPerSecond"] = 16000;
    policy["CodecBitrate"] = 24000;
    policy["AmrBitrate"] = 7950;
    LoadPolicy(policy);
    const CodecSettings copy = controller::ReadCodecSettings(m_settings.Store());
    EXPECT_EQ(copy.codecSamplesPerSecond, 16000);
    EXPECT_EQ(copy.codecPacketsPerSecond, 10);
    EXPECT_EQ(copy.codecBitrate, 24000);
    EXPECT_EQ(copy.codecQuality, 7);
    EXPECT_EQ(copy.codecComplexity, 3);
    EXPECT_EQ(copy.codecPacketLossRate, 15);
    EXPECT_FALSE(copy.codecEnableVbr);
    EXPECT_FALSE(copy.enableFec);
    EXPECT_EQ(copy.amrPacketsPerSecond, 5);
    EXPECT_EQ(copy.amrBitrate, 7950);
    EXPECT_FALSE(copy.amrEnableDtx);
}

// The whole name is compared without regard to case, so "OPUS" is accepted while "opus " and
// "amr-wb" are refused. CreateDecoder reports success with an empty string and attaches the
// decoder as the head of the message's chain.
TEST_F(CodecFactoryTest, TheDecoderIsChosenByTheCodecNameWhateverItsCase) {
    struct Case {
        std::string codec;
        std::wstring decoder;  // "" when refused
    };
    const Case cases[] = {
        {"opus", L"opus"}, {"OPUS", L"opus"}, {"Speex", L"speex"}, {"amr", L"amr"}, {"AMR", L"amr"},
        {"g729", L""},     {"", L""},         {"opus ", L""},      {"amr-wb", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const auto message = Message(c.codec);
        const std::string refusal = m_factory.CreateDecoder(message);
        const auto decoder = std::dynamic_pointer_cast<CAudioFilterDeflateBase>(message->GetChainHead());
        if (c.decoder.empty()) {
            EXPECT_EQ(refusal, "not implemented");
            EXPECT_FALSE(message->GetChainHead()) << "nothing is attached";
        } else {
            EXPECT_EQ(refusal, "");
            // Stops the test before the dereference below; the cast gives null both for an empty
            // chain and for a head of another type.
            ASSERT_TRUE(decoder);
            EXPECT_EQ(decoder->GetCodecName(), c.decoder);
        }
    }
}

TEST_F(CodecFactoryTest, TheDecoderTakesTheMessagesCodecHeader) {
    const auto message = Message("opus");
    const std::uint8_t header[] = {0x80, 0x3E, 6, 20};
    auto bytes = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[sizeof header]);
    std::memcpy(bytes.get(), header, sizeof header);
    // Set before CreateDecoder, so that the header is there when the decoder is attached.
    message->SetHeader(AudioHeaderDesc{bytes, sizeof header});
    ASSERT_EQ(m_factory.CreateDecoder(message), "");
    const AudioHeaderDesc handed = message->GetChainHead()->GetHeader();
    // The length must match first, since memcmp reads that many bytes from the returned header.
    ASSERT_EQ(handed.length, sizeof header);
    EXPECT_EQ(std::memcmp(handed.data.get(), header, sizeof header), 0);
}

}  // namespace
