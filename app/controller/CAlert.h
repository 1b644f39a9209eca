#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/Time.h"

class CCrosslinkMsgDetails;
class CHistoryItem;

namespace BUDDY_ {
class CItem;
}

// One received call alert, made only by the alert queue and handed out by shared pointer, so that a caller may keep
// using it after it left the queue. The fields set at creation never change; the remaining showings change under
// the queue's lock and are read by any thread; the author's details and the history record are set once by the
// controller after the queue made the alert, under the alert's own lock.
class CAlert {
public:
    struct Fields {
        std::shared_ptr<BUDDY_::CItem> contact;
        // The sender inside a channel; empty for an alert from a contact.
        std::wstring authorName;
        std::wstring text;
        // -1 when the command had none.
        int id = -1;
        plat::FILETIME sentTime;
        plat::FILETIME receivedTime;
        // 1 to 3.
        int level = 1;
        // -1 without a limit.
        int maxShowings = -1;
        std::string eid;
        std::string uid;
        std::string emergencyId;
    };

    explicit CAlert(Fields fields);

    const std::shared_ptr<BUDDY_::CItem>& GetContact() const { return m_fields.contact; }
    // The contact model's key of the contact, the queue's key for the alert.
    const std::string& GetContactKey() const { return m_contactKey; }
    const std::wstring& GetAuthorName() const { return m_fields.authorName; }
    const std::wstring& GetText() const { return m_fields.text; }
    int GetId() const { return m_fields.id; }
    plat::FILETIME GetSentTime() const { return m_fields.sentTime; }
    plat::FILETIME GetReceivedTime() const { return m_fields.receivedTime; }
    int GetLevel() const { return m_fields.level; }
    const std::string& GetEid() const { return m_fields.eid; }
    const std::string& GetUid() const { return m_fields.uid; }
    const std::string& GetEmergencyId() const { return m_fields.emergencyId; }
    bool IsIncoming() const { return m_incoming; }

    // How many more times the alert window may raise it; 0 no longer pending, -1 without a limit.
    int GetRemainingShowings() const { return m_remainingShowings; }
    bool IsPending() const { return m_remainingShowings != 0; }
    // One showing used up; an alert without a limit stays at -1.
    void UseShowing();

    std::wstring GetAuthorFullName() const;
    void SetAuthorFullName(std::wstring name);
    std::shared_ptr<CCrosslinkMsgDetails> GetAuthorLink() const;
    void SetAuthorLink(std::shared_ptr<CCrosslinkMsgDetails> link);
    std::shared_ptr<CHistoryItem> GetHistoryItem() const;

    // `format` with its first "$s" replaced by the sender: "author > channel" for an alert that came through a
    // channel, else the contact's display name; unchanged without a contact or without "$s".
    std::wstring FormatCaption(const std::wstring& format) const;
    // Keeps `item` weakly and copies the alert's ids and author link into it.
    void LinkHistoryItem(const std::shared_ptr<CHistoryItem>& item);
    // The record's read flag in memory only; the store is not written.
    void MarkHistoryItemRead();

private:
    std::wstring CaptionSender() const;

    const Fields m_fields;
    const std::string m_contactKey;
    const bool m_incoming = true;
    std::atomic<int> m_remainingShowings;

    mutable std::mutex m_lock;
    std::wstring m_authorFullName;
    std::shared_ptr<CCrosslinkMsgDetails> m_authorLink;
    std::weak_ptr<CHistoryItem> m_historyItem;
};
