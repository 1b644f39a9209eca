/*
 * Turns a channel's connection error into a stored status text and one follow-up: a password
 * prompt, a resubscription, a scheduled reconnect or a notification. An empty error or an item
 * that is not a channel changes nothing. The error strings are compared exactly, so their spelling
 * must match what the network sends.
 */
#include <cstdint>

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "app/controller/CClientCore.h"
#include "contacts/CChannel.h"
#include "contacts/CChannelReconnectQueue.h"
#include "foundation/Clocks.h"
#include "session/CNetworkResubscribeChannels.h"

// The network's answer to a channel connection.
namespace controller {
namespace {

constexpr std::int64_t kOneDaySeconds = 86400;
// The notification kind of a channel's connection errors.
constexpr int kChannelErrorNotification = 2;

// " m:ss" of a penalty that ends within a day, else nothing.
std::wstring PenaltyTimeLeft(std::int64_t endTime) {
    const std::int64_t left = endTime - GetUnixTime();
    if (left <= 0 || left >= kOneDaySeconds) {
        return {};
    }
    // Minutes are not split into hours: 125 seconds left give " 2:05" and 3725 give " 62:05".
    return fmt::sprintf(L" %d:%02d", left / 60, left % 60);
}

}  // namespace

void CClientCore::OnStatusChangeResult(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& error,
                                       std::int64_t endTime) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (error.empty() || !channel) {
        return;
    }
    // The first error stays: a channel already marked "blocked" keeps that text, while the steps
    // below still act on the new error.
    if (channel->GetStatusErrorText().empty()) {
        channel->SetStatusErrorText(error);
    }
    const std::wstring message = ChannelStatusText(channel, error);
    const std::wstring text = channel->GetName() + L" : " + message;
    if (error == "invalid password") {
        if (channel->HasPassword()) {
            AskChannelPassword(channel);
        }
    } else if (error == "invalid username") {
        PostNetworkJob(
            std::make_shared<CNetworkResubscribeChannels>(this, std::vector<std::shared_ptr<BUDDY_::CItem>>{channel}));
    } else if (error == "not found") {
        m_contacts.channelReconnect->Schedule(channel);
    } else if (error == "penalty") {
        // endTime matters in this branch alone; a penalty that is over or has a day or more left
        // is shown without a time.
        ShowContactNotification(kChannelErrorNotification, text + PenaltyTimeLeft(endTime));
    } else if (!message.empty()) {
        ShowContactNotification(kChannelErrorNotification, text);
    }
}

}  // namespace controller
