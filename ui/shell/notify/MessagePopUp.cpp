/*
 * Turns a snapshot of the voice messages in progress into one call on the pop-up. Gather copies
 * the settings and the message manager's state into a MessageFacts; Update works from that copy
 * and goes back to the client only for the text about several recipients. ShowOutgoing and
 * ShowIncoming each report whether they showed something, and that answer decides whether the next
 * one is tried and whether the pop-up is told to hide.
 */
#include "ui/shell/notify/MessagePopUp.h"

#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/shell/notify/CNotificationBase.h"

namespace shell {

namespace {

constexpr int kStandardFrame = 0;

std::wstring RecipientsTitle(CClient& client, std::size_t count) {
    std::wstring title = conversation::SectionTexts(&client, "audio_message_notification").Text("multiple_recipients");
    const std::wstring number = std::to_wstring(count);
    // The search resumes behind the inserted number, so what was inserted is not scanned again:
    // with 3 recipients "$s of $s" becomes "3 of 3". A text without the mark comes back unchanged.
    for (std::size_t at = title.find(L"$s"); at != std::wstring::npos; at = title.find(L"$s", at + number.size())) {
        title.replace(at, 2, number);
    }
    return title;
}

}  // namespace

int MessagePictureFrame(const std::shared_ptr<BUDDY_::CItem>& item) {
    // A null item passes through the cast as null and so gets the standard frame too.
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(item.get());
    return buddy ? buddy->GetImageIndex() : kStandardFrame;
}

MessagePopUp::MessagePopUp(CClient& client, CNotificationBase& popUp) : m_client(client), m_popUp(popUp) {}

MessageFacts MessagePopUp::Gather(CClient& client) {
    MessageFacts facts;
    if (const auto settings = client.GetSettings()) {
        facts.notifyOutgoing = settings->GetNotifyOutgoing();
        facts.notifyIncoming = settings->GetNotifyIncoming();
    }
    const auto manager = client.GetMessageManager();
    // Without a manager the recipients stay empty and the author null, so both Show methods
    // decline whatever the flags say.
    if (!manager) {
        return facts;
    }
    if (manager->HasOutgoing()) {
        manager->CollectRecipients(facts.recipients);
    }
    // The cast gives null both when nothing plays and when the first message playing is not an
    // incoming one; the author then stays null.
    if (const auto playing = std::dynamic_pointer_cast<MESSAGING::CMessageIn>(manager->GetFirstPlaying())) {
        facts.author = playing->GetRecipient();
        if (std::dynamic_pointer_cast<BUDDY_::CChannel>(facts.author)) {
            facts.speaker = manager->GetDisplayTextFor(facts.author);
        }
    }
    return facts;
}

void MessagePopUp::Update(bool show, const MessageFacts& facts) {
    // The order carries the priority: the incoming message is looked at only after ShowOutgoing
    // has declined, and with `show` false neither is called.
    if (!show || (!ShowOutgoing(facts) && !ShowIncoming(facts))) {
        m_popUp.Hide(true);
    }
}

bool MessagePopUp::ShowOutgoing(const MessageFacts& facts) {
    if (!facts.notifyOutgoing || facts.recipients.empty()) {
        return false;
    }
    const auto& first = facts.recipients.front();
    if (facts.recipients.size() > 1) {
        // The title speaks for all the recipients, but the pop-up takes a single item, so the
        // first one stands for them with the standard picture instead of its own.
        m_popUp.Show(RecipientsTitle(m_client, facts.recipients.size()), first, L"", kStandardFrame);
    } else {
        m_popUp.Show(first ? first->GetDisplayName() : std::wstring(), first, L"", MessagePictureFrame(first));
    }
    return true;
}

bool MessagePopUp::ShowIncoming(const MessageFacts& facts) {
    if (!facts.notifyIncoming || !facts.author) {
        return false;
    }
    const std::wstring name = facts.author->GetDisplayName();
    // Speaker Ann in channel Team reads "Ann > Team"; without a speaker the title is just "Team".
    m_popUp.Show(facts.speaker.empty() ? name : facts.speaker + L" > " + name, facts.author, L"",
                 MessagePictureFrame(facts.author));
    return true;
}

}  // namespace shell
