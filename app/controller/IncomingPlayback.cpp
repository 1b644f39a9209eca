#include "app/controller/CClientCore.h"
#include "audio/CAmplifier.h"
#include "audio/CAudioChain.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CAuxPlayer.h"
#include "audio/ISoundBufferPlayCallback.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"

// The playback chain of an incoming message: the message, its decoder, the amplifier for its speaker and the
// speaker on the selected playback device.
namespace controller {

namespace {

constexpr unsigned kSpeakerHeaders = 10;
constexpr int kSoundWake = 0;
constexpr int kSoundIncoming = 1;

// Tells the controller that the message has played to its end; rides on the message's last packet.
class CMessageInEndNotify : public ISoundBufferPlayCallback {
public:
    CMessageInEndNotify(CClient* controller, std::weak_ptr<MESSAGING::CMessageIn> message)
        : m_controller(controller), m_message(std::move(message)) {}

    void OnPlayed() override {
        if (const auto message = m_message.lock()) {
            m_controller->OnMessageInEnded(message, {});
        }
    }

private:
    CClient* m_controller;
    std::weak_ptr<MESSAGING::CMessageIn> m_message;
};

// The channel member who speaks in a channel message, else the sender.
AmplifiedVoice VoiceOf(MESSAGING::CMessageIn& message) {
    const auto sender = message.GetRecipient();
    const bool channel = sender && sender->IsMultiUser();
    return {sender, channel ? message.GetAuthor() : std::wstring(), channel};
}

bool IsMutedInChannel(MESSAGING::CMessageIn& message) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(message.GetRecipient());
    return channel && channel->IsUserMutedLocally(message.GetAuthor());
}

}  // namespace

void CClientCore::StartPlayback(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                const std::shared_ptr<std::uint8_t>& token) {
    const auto& manager = m_voice.messages;
    // Without a token the manager would take the playback from whoever plays: the message waits instead.
    if (token) {
        manager->StartWithToken(token, message, GetMixingMode());
    }
    if (!manager->IsPlaying(message.get())) {
        return;
    }
    m_devices.auxPlayer->SetSpeakerOption(false);
    if (message->IsLive() && !IsGatewayMode()) {
        PlayNoticeSound(message);
        message->SetEndNotify(std::make_shared<CMessageInEndNotify>(this, message));
    }
    m_incoming.lastAudioActivity = GetTickCount64Ms();
    if (!BuildPlaybackChain(message)) {
        manager->DeactivateMessage(message, false);
        return;
    }
    const auto sender = message->GetRecipient();
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(sender)) {
        buddy->SetPresenceFlag(true);
    }
    if (sender) {
        RefreshContact(sender);
    }
}

// No sound for a member the channel muted locally; the wake sound after a long quiet, the incoming one otherwise.
void CClientCore::PlayNoticeSound(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (IsMutedInChannel(*message)) {
        return;
    }
    const std::uint64_t idleMs = std::uint64_t{m_settingsGroup.settings->GetIdleTimeout()} * 1000;
    if (GetTickCount64Ms() - m_incoming.lastAudioActivity > idleMs && PlayNotificationSound(kSoundWake)) {
        return;
    }
    PlayNotificationSound(kSoundIncoming);
}

bool CClientCore::BuildPlaybackChain(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    const auto decoder = message->GetChainHead();
    if (!decoder) {
        return false;
    }
    const CAudioFormat format(16, 1, 32000);
    const auto chain = message->CreateChains(format);
    chain->AddFilter(decoder);
    auto speaker = std::make_shared<CAudioFilterSpkWin32>(this, kSpeakerHeaders);
    speaker->SetDevice(GetPlaybackDevice());
    decoder->SetDestination(speaker);
    if (message->GetRecipient()) {
        auto amplifier = std::make_shared<CAmplifier>(m_contacts.buddyList, VoiceOf(*message),
                                                      m_settingsGroup.settings->GetPlaybackAmplifierGain());
        decoder->SetDestination(amplifier);
        amplifier->SetDestination(speaker);
        chain->AddFilter(std::move(amplifier));
    }
    if (!speaker->Start({}, &format)) {
        chain->Clear();
        return false;
    }
    chain->AddFilter(std::move(speaker));
    return true;
}

}  // namespace controller
