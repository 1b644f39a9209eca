#pragma once

#include <json/value.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/CLock.h"

namespace BUDDY_ {

class CBuddy;

// The one critical section that the contact list shares with every item it makes.
using ModelLock = std::shared_ptr<THREAD_MISC::CLock>;

// An entry of the contact list: a contact, channel, group, ad-hoc conversation or search probe, always held by
// shared pointer. Its name is the identity the server gives; its key (32 lower-case hexadecimal digits for every
// kind but ad-hoc conversations) orders the live list, and its sort key orders the snapshots the windows read.
// Every field is guarded by the model lock, except the three activity flags, which the voice-message code
// writes from its own threads without it.
class CItem : public std::enable_shared_from_this<CItem> {
public:
    CItem(std::wstring name, ModelLock lock);
    virtual ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    virtual std::wstring GetDisplayName() const = 0;
    // The image index of the item's status in the list.
    virtual int GetStatus() const = 0;
    virtual int GetDeviceImage() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual int GetOnlineCount() const = 0;
    virtual bool IsContactItem() const = 0;
    virtual bool IsMultiUser() const = 0;
    virtual bool IsGroup() const = 0;
    virtual bool IsEchoContact() const = 0;
    virtual bool IsNotAdHoc() const = 0;
    // Called from the controller's timer; sets `changed` when the item's liveness ran out.
    virtual void CheckPresenceTimeout(bool& changed) = 0;
    virtual int GetSortRank() const = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
    // Appends the item's entry of the list text; false when the item has none.
    virtual bool WriteJson(std::string& text, bool cacheMode, bool protocol1Mode) const = 0;

    std::wstring GetName() const;
    std::string GetKey() const;
    // The name compared without regard to case.
    bool HasName(std::wstring_view name) const;
    std::string GetSortKey() const;
    // Recomputes the sort key from the display name.
    void UpdateSortKey();

    // References to new or history messages from this item that the user has not seen yet.
    int GetNewMessageCount() const;
    bool AddUnreadId(const std::string& id);
    // Returns how many of the identifiers were new.
    int AddUnreadIds(const std::vector<std::string>& ids);
    bool RemoveUnreadId(const std::string& id);
    void ClearUnreadIds();

    void SetIncomingActivity(bool on);
    bool HasIncomingActivity() const;
    // Clearing it also clears the connect-pending flag.
    void SetOutgoingRecipient(bool on);
    bool IsOutgoingRecipient() const;
    void SetConnectPending(bool on);
    bool IsConnectPending() const;
    // Marks of the transmission that starts: whether its talk-start sound plays first, and that the item is the
    // one addressed (or the sub-channel spoken to) in it; the contact rows read them.
    void SetTalkStartSoundMark(bool on) { m_talkStartSound = on; }
    bool HasTalkStartSoundMark() const { return m_talkStartSound; }
    void SetAddressedMark(bool on) { m_addressed = on; }
    bool HasAddressedMark() const { return m_addressed; }

    THREAD_MISC::CLock& GetModelLock() const { return *m_modelLock; }
    const ModelLock& GetModelLockPtr() const { return m_modelLock; }

    // Reads one entry of the list text into `item`; with `full` the item forgets what the entry sets first.
    // `name` is the entry's "name" as the reader converted it, empty when it is not a non-empty text. False for an
    // entry that has no name.
    static bool ReadJson(CBuddy& item, bool full, const Json::Value& entry, std::wstring name, bool notVersioned);

    // The key of a name for each kind: the MD5 of the lower-cased UTF-8 name with the kind's suffix.
    static std::string MakeBuddyKey(std::wstring_view name);
    static std::string MakeChannelKey(std::wstring_view name);
    static std::string MakeGroupKey(std::wstring_view name);
    static std::string MakeSubChannelKey(std::wstring_view name);

protected:
    // Makes an item's key from its name; each kind has its own.
    using KeyMaker = std::string (*)(std::wstring_view name);
    // An item whose key `makeKey` makes from its name, once.
    CItem(std::wstring name, ModelLock lock, KeyMaker makeKey);

    void SetKey(std::string key);
    void SetName(std::wstring name);
    // The name without a copy; the caller holds the model lock.
    const std::wstring& NameLocked() const { return m_name; }

    // A copy of a field guarded by the model lock, and its replacement.
    template <class T>
    T Locked(const T& field) const {
        THREAD_MISC::CGuard guard(*m_modelLock);
        return field;
    }
    template <class T, class V>
    void SetLocked(T& field, V&& value) {
        THREAD_MISC::CGuard guard(*m_modelLock);
        field = std::forward<V>(value);
    }

private:
    const ModelLock m_modelLock;
    std::string m_sortKey;
    std::set<std::string> m_unreadIds;
    std::wstring m_name;
    std::atomic<bool> m_incomingActivity{false};
    std::atomic<bool> m_outgoingRecipient{false};
    std::atomic<bool> m_connectPending{false};
    std::atomic<bool> m_talkStartSound{false};
    std::atomic<bool> m_addressed{false};
    std::string m_key;
};

}  // namespace BUDDY_
