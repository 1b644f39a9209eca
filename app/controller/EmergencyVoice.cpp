#include <cstdint>
#include <string>

#include "app/controller/CClientCore.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"

// The voice of an emergency keeps playing when the user opens its sender's history. On the UI thread.
namespace controller {
namespace {

// An emergency message that has played less than this goes on when the history opens.
constexpr std::uint64_t kEmergencyKeepsPlayingMs = 9000;

// The time the message has played: the packets behind its play position, each as long as its decoder's packets (the
// stream's own), or as the signalling announced them while it has no decoder.
std::uint64_t PlayedMs(MESSAGING::CMessageIn& message) {
    const auto decoder = message.GetChainHead();
    const std::uint32_t decoded = decoder ? decoder->GetPacketDuration() : 0;
    return std::uint64_t{message.GetPlayPosition()} * (decoded != 0 ? decoded : message.GetPacketDuration());
}

bool IsEmergencyStillComing(MESSAGING::CMessageIn& message) {
    return !message.EmergencyId().empty() && !message.IsFinished() && PlayedMs(message) < kEmergencyKeepsPlayingMs;
}

}  // namespace

void CClientCore::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& item) {
    // Without an item the manager would take any contact's message.
    if (!item || !m_voice.messages) {
        return;
    }
    const auto message = m_voice.messages->FindMessage(item, std::string());
    if (message && !IsEmergencyStillComing(*message)) {
        m_voice.messages->DeactivateMessage(message, true);
    }
}

}  // namespace controller
