/*
 * Chooses and configures an encoder that a group of recipients can decode, and attaches the
 * matching decoder to an incoming message. In these class names Inflate is the encoding side and
 * Deflate the decoding side. For an encoder, the recipients are checked against one codec after
 * another, and their devices, ranks and priority talk are folded into its options. For a decoder,
 * the message's codec name picks the class and its sender picks the jitter buffer key. The
 * settings are read anew for each encoder.
 */
#include "app/controller/CodecFactory.h"

#include <algorithm>

#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "audio/CAudioFilterAmrInflateWin32.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpeexDeflateWin32.h"
#include "audio/CAudioFilterSpeexInflateWin32.h"
#include "audio/CodecSampleRate.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/AsciiText.h"
#include "messaging/CMessageIn.h"

namespace controller {

namespace {

// The codec bits of a contact's feature mask.
constexpr std::uint32_t kOpusFeature = 1;
constexpr std::uint32_t kSpeexFeature = 2;
constexpr std::uint32_t kAmrFeature = 4;

constexpr int kMobileDevice = 2;
// Platforms of mobile clients old enough to need large packets: unknown, windows, blackberry.
constexpr int kLastOldMobilePlatform = 2;

// What the recipients ask of the encoder besides its codec.
struct EncoderOptions {
    bool oldMobileRecipient = false;
    bool anyPriorityTalk = false;
    // The lowest rank among the own one and the recipients' unless the rank is forced; then it
    // stays the own rank.
    int rank = 0;
};

// A contact reports its codecs; any other kind of item can decode none.
bool Supports(const std::shared_ptr<BUDDY_::CItem>& item, std::uint32_t feature) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    return buddy && buddy->SupportsFeature(feature);
}

bool AllSupport(const CodecFactory::Recipients& recipients, std::uint32_t feature) {
    // Null entries are passed over, so an empty list, or one of nulls, counts as supporting every
    // codec and EncoderFor then picks Opus.
    return std::all_of(recipients.begin(), recipients.end(),
                       [feature](const auto& item) { return !item || Supports(item, feature); });
}

// Echo contacts are only a loop back to the own client: they do not narrow what the others get.
EncoderOptions OptionsFor(const CodecFactory::Recipients& recipients, int ownRank, bool rankForced) {
    EncoderOptions options;
    options.rank = ownRank;
    for (const auto& item : recipients) {
        const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
        if (!buddy || buddy->IsEchoContact()) {
            continue;
        }
        // Platforms 0 to 2 count as old; a negative platform does not, so such a contact does not
        // ask for large packets.
        if (buddy->GetDevice() == kMobileDevice && buddy->GetPlatform() >= 0 &&
            buddy->GetPlatform() <= kLastOldMobilePlatform) {
            options.oldMobileRecipient = true;
        }
        if (!rankForced) {
            // With an own rank of 80 and recipients at 60 and 90, the result is 60: the weakest
            // contact sets the rank for the whole group.
            options.rank = std::min(options.rank, static_cast<int>(buddy->GetCr()));
        }
        options.anyPriorityTalk = options.anyPriorityTalk || buddy->HasPriorityTalk();
    }
    return options;
}

std::shared_ptr<CAudioFilterInflateBase> EncoderFor(const CodecFactory::Recipients& recipients, CClient* controller) {
    // The order is the preference: the first codec shared by the whole group wins. Contacts with
    // masks 3 (Opus, Speex) and 6 (Speex, AMR) get Speex; masks 1 and 4 share nothing and give
    // null.
    if (AllSupport(recipients, kOpusFeature)) {
        return std::make_shared<CAudioFilterOpusInflateWin32>(controller);
    }
    if (AllSupport(recipients, kSpeexFeature)) {
        return std::make_shared<CAudioFilterSpeexInflateWin32>(controller);
    }
    if (AllSupport(recipients, kAmrFeature)) {
        return std::make_shared<CAudioFilterAmrInflateWin32>(controller);
    }
    return nullptr;
}

// Members of a channel or conversation each have a jitter buffer of their own within it.
CAudioFilterDeflateBase::SenderKey JitterKeyOf(MESSAGING::CMessageIn& message) {
    const auto contact = message.GetRecipient();
    if (!contact) {
        return {};
    }
    if (contact->IsMultiUser()) {
        // Two members of channel "ops" get {"ops", "user1"} and {"ops", "user2"}, so their packets
        // do not mix; a direct message from user1 gets {"", "user1"} and stays apart from both.
        return {contact->GetName(), message.GetAuthor()};
    }
    return {std::wstring(), contact->GetName()};
}

}  // namespace

CodecFactory::CodecFactory(CClient* controller, std::shared_ptr<CJitterBuffersManager> jitter,
                           const std::atomic<int>& forcedRank)
    : m_controller(controller), m_jitter(std::move(jitter)), m_forcedRank(forcedRank) {}

std::uint32_t CodecFactory::GetCodecSampleRate(int rank) const {
    return audio::CodecSampleRate(rank, m_controller->GetSettings()->GetCodecSamplesPerSecond());
}

std::shared_ptr<CAudioFilterInflateBase> CodecFactory::CreateEncoder(const Recipients& recipients) const {
    const auto settings = m_controller->GetSettings();
    // The override is loaded at each call, so a change of it applies from the next encoder on.
    const EncoderOptions options = OptionsFor(recipients, m_controller->GetConnectionRank(), m_forcedRank.load() != 0);
    auto encoder = EncoderFor(recipients, m_controller);
    if (encoder) {
        // Low delay needs both a recipient with priority talk and the setting that allows it; one
        // such recipient turns it on for the whole group.
        encoder->Configure(options.oldMobileRecipient, options.anyPriorityTalk && settings->IsLowDelayAllowed(),
                           options.rank, ReadCodecSettings(*settings));
    }
    return encoder;
}

std::string CodecFactory::CreateDecoder(const std::shared_ptr<MESSAGING::CMessageIn>& message) const {
    const std::string codec = message->GetCodecName();
    const bool live = message->IsLive();
    const auto key = JitterKeyOf(*message);
    std::shared_ptr<CAudioFilterDeflateBase> decoder;
    // The name comes from the message, so its case is ignored: "Opus" and "OPUS" pick the same
    // decoder.
    if (foundation::EqualsAsciiNoCase(codec, "speex")) {
        decoder = std::make_shared<CAudioFilterSpeexDeflateWin32>(m_controller, live, m_jitter, key);
    } else if (foundation::EqualsAsciiNoCase(codec, "opus")) {
        decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(m_controller, live, m_jitter, key);
    } else if (foundation::EqualsAsciiNoCase(codec, "amr")) {
        decoder = std::make_shared<CAudioFilterAmrDeflateWin32>(m_controller, live, m_jitter, key);
    } else {
        return kNotImplemented;
    }
    // The decoder has the message's header before it becomes the head of the chain, so the message
    // is not given a decoder that lacks it.
    decoder->SetHeader(message->GetHeader());
    message->SetChainHead(decoder);
    return {};
}

CodecSettings ReadCodecSettings(const CUserSettings& store) {
    // The values are copied, so a later change in the store leaves the returned settings as they
    // were.
    CodecSettings settings;
    settings.codecSamplesPerSecond = static_cast<int>(store.GetCodecSamplesPerSecond());
    settings.codecPacketsPerSecond = static_cast<int>(store.GetCodecPacketsPerSecond());
    settings.codecBitrate = static_cast<int>(store.GetCodecBitrate());
    settings.codecQuality = static_cast<int>(store.GetCodecQuality());
    settings.codecComplexity = static_cast<int>(store.GetCodecComplexity());
    settings.codecPacketLossRate = static_cast<int>(store.GetCodecPacketLossRate());
    settings.codecEnableVbr = store.GetCodecEnableVbr();
    settings.enableFec = store.GetEnableFEC();
    settings.amrPacketsPerSecond = static_cast<int>(store.GetAmrPacketsPerSecond());
    settings.amrBitrate = static_cast<int>(store.GetAmrBitrate());
    settings.amrEnableDtx = store.GetAmrEnableDtx();
    return settings;
}

}  // namespace controller
