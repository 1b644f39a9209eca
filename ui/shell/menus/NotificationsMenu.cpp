/*
 * Turns the client's notices into menu items and builds a popup from them. NotificationItems looks
 * up the language's sections once and passes each notice through ItemOf, which picks text and
 * image by kind. CreateNotificationsPopup appends one menu item per entry in the same order, so a
 * chosen position is an index into the list it was given; the caller needs that list to get back
 * to the notice's id.
 */
#include "ui/shell/menus/NotificationsMenu.h"

#include <algorithm>
#include <memory>

#include "client/CClient.h"
#include "contacts/CNotificationMng.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextEdit.h"
#include "platform/toolkit/menu/Menu.h"

namespace shell {
namespace {

constexpr std::uint32_t kAuthorisationRequest = 1;
constexpr std::uint32_t kChannelInvitation = 3;

// A missing section gives an empty text, so callers need not check for a language.
std::wstring Text(const std::shared_ptr<LNG::CSection>& section, const char* key) {
    return section ? section->GetText(key) : std::wstring();
}

// A text typed by another user, inserted so that it shows as typed.
std::wstring Literal(const std::wstring& text) {
    // "R&D" goes in as "R&&D", which the menu shows as "R&D".
    return ReplaceAll(text, L"&", L"&&");
}

struct Texts {
    std::shared_ptr<LNG::CSection> notifications;
    std::shared_ptr<LNG::CSection> invitations;
};

// The item of one notice; none (an empty text) for a notice the popup does not offer.
NotificationItem ItemOf(const NOTIFICATIONS::CNotification& notice, const Texts& texts, bool signedIn,
                        bool installerDownloaded) {
    const std::wstring value = notice.GetText();
    // This gates only the kinds that come from other users; the microphone, update and log notices
    // ignore it and show while signed out too.
    const bool offered = signedIn && !value.empty();
    switch (notice.GetType()) {
        case kAuthorisationRequest:
            // Only the inserted value is escaped, before the replacement, so a mnemonic in the
            // language's own text survives.
            return offered ? NotificationItem{notice.GetId(),
                                              ReplaceAll(Text(texts.notifications, "authorization_request"), L"$s",
                                                         Literal(value)),
                                              kNoticeImageRequest}
                           : NotificationItem{};
        case NOTIFICATIONS::CNotification::kMicError:
            return {notice.GetId(), Text(texts.notifications, "microphone_problem"), kNoticeImageProblem};
        case kChannelInvitation:
            return offered
                       ? NotificationItem{notice.GetId(),
                                          ReplaceAll(Text(texts.invitations, "caption"), L"%channel%", Literal(value)),
                                          kNoticeImageRequest}
                       : NotificationItem{};
        case NOTIFICATIONS::CNotification::kUpdate:
            return {notice.GetId(),
                    Text(texts.notifications, installerDownloaded ? "update_downloaded" : "update_available"),
                    kNoticeImageUpdate};
        case NOTIFICATIONS::CNotification::kProblemReportAnswer:
            return {notice.GetId(), Text(texts.notifications, "log_del_fail"), kNoticeImageProblem};
        default:
            return {};
    }
}

}  // namespace

std::vector<NotificationItem> NotificationItems(CClient& client, const NOTIFICATIONS::CNotificationMng& notices,
                                                bool installerDownloaded) {
    const auto language = client.GetLanguage();
    const Texts texts{language ? language->GetSection("notifications") : nullptr,
                      language ? language->GetSection("channel_invitation") : nullptr};
    // Read once, so that all items of one popup are built for the same session state.
    const bool signedIn = client.IsSignedIn();
    std::vector<NotificationItem> items;
    // The limit counts notices looked at, not items made: with 150 notices of which 10 among the
    // first 100 are not offered, the popup has 90 items and the other 50 notices are not reached.
    const std::size_t count = std::min(notices.GetCount(), kMaxNotificationItems);
    for (std::size_t i = 0; i < count; ++i) {
        const auto notice = notices.GetAt(i);
        if (!notice) {
            continue;
        }
        NotificationItem item = ItemOf(*notice, texts, signedIn, installerDownloaded);
        // The id decides, not the text: ItemOf's empty item has id 0.
        if (item.id != 0) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

plat::HMENU CreateNotificationsPopup(const std::vector<NotificationItem>& items) {
    const plat::HMENU popup = plat::CreatePopupMenu();
    if (!popup) {
        return nullptr;
    }
    for (const NotificationItem& item : items) {
        // The command is the image's number, so items of the same kind share it and it cannot tell
        // which notice was chosen.
        plat::AppendMenu(popup, plat::MF_STRING, item.image, item.text.c_str());
    }
    plat::MENUINFO info;
    info.fMask = plat::MIM_STYLE | plat::MIM_APPLYTOSUBMENUS;
    // With this style the choice arrives as a position, which is unique where the commands are
    // not.
    info.dwStyle = plat::MNS_NOTIFYBYPOS;
    plat::SetMenuInfo(popup, &info);
    return popup;
}

}  // namespace shell
