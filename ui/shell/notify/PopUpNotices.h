#pragma once

#include <memory>
#include <string>

class CClient;
class CLocationHistoryItem;
class CNotificationBase;

namespace BUDDY_ {
class CItem;
}

namespace shell {

// The desktop notifications of what the controller reports besides messages: the user's own actions, a sent call
// alert, a channel abuse report, a received location. A request of a kind whose bit the settings' mask lacks is not
// shown. Each notice hides by itself after the pop-up's delay. UI thread.
class PopUpNotices {
public:
    // The pictures of the notices about the user's own actions and about an abuse report.
    static constexpr int kOwnActionFrame = 12;
    static constexpr int kOwnResultFrame = 13;
    static constexpr int kAbuseReportFrame = 9;

    PopUpNotices(CClient& client, CNotificationBase& popUp);

    // Whether the mask shows notices of `kind`; any thread.
    static bool IsShown(CClient& client, int kind);

    void ShowContactNotification(int kind, const std::wstring& text);
    // `frame` below 0 is the item's own picture. False when the mask keeps the kind back.
    bool ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                              int frame);
    // A failure is always told, a success only while the user wants notices of outgoing messages.
    void OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success);
    void OnChannelAbuseReported(bool success, const std::wstring& error);
    // Asked as a notice of kind 1, which the mask never shows.
    void OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                            const std::shared_ptr<CLocationHistoryItem>& location);

private:
    void Show(const std::wstring& text, const std::shared_ptr<BUDDY_::CItem>& item, int frame);
    std::shared_ptr<BUDDY_::CItem> OwnItem() const;
    bool NotifiesOutgoing() const;

    CClient& m_client;
    CNotificationBase& m_popUp;
};

// The picture frame of an item's notice: its status's.
int ItemPictureFrame(const std::shared_ptr<BUDDY_::CItem>& item);

}  // namespace shell
