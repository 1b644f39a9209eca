/*
 * Holds the state that list entries of different kinds have in common: name, keys, unread message
 * ids and activity flags. GetName, GetKey and GetSortKey hand out copies made under the model
 * lock, while the flags are atomics and take no lock. SetName leaves both keys as they were; they
 * change through SetKey and UpdateSortKey.
 */
#include "contacts/CItem.h"

#include "contacts/Md5Text.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

namespace {

// The suffix keeps apart kinds that share a name: a contact "Ops" hashes "ops", a group "Ops"
// hashes "opsgroup\".
std::string MakeKey(std::wstring_view name, std::string_view suffix) {
    std::string bytes = WideToUtf8(foundation::FoldCase(name));
    bytes += suffix;
    return Md5Text(bytes);
}

}  // namespace

// m_sortKey is declared before m_name and so is made while the parameter still holds its text;
// with the two fields swapped it would be made from a moved-from string. The key stays empty here.
CItem::CItem(std::wstring name, ModelLock lock)
    : m_modelLock(std::move(lock)), m_sortKey(MakeSortKey(name)), m_name(std::move(name)) {}

// m_key is declared after m_name, so makeKey reads the stored name; by then the parameter has been
// moved from.
CItem::CItem(std::wstring name, ModelLock lock, KeyMaker makeKey)
    : m_modelLock(std::move(lock)), m_sortKey(MakeSortKey(name)), m_name(std::move(name)), m_key(makeKey(m_name)) {}

CItem::~CItem() = default;

std::wstring CItem::GetName() const {
    return Locked(m_name);
}

std::string CItem::GetKey() const {
    return Locked(m_key);
}

bool CItem::HasName(std::wstring_view name) const {
    return IsEqualNoCase(GetName(), name);
}

std::string CItem::GetSortKey() const {
    return Locked(m_sortKey);
}

void CItem::UpdateSortKey() {
    THREAD_MISC::CGuard guard(*m_modelLock);
    m_sortKey = MakeSortKey(GetDisplayName());
}

void CItem::SetName(std::wstring name) {
    SetLocked(m_name, std::move(name));
}

void CItem::SetKey(std::string key) {
    SetLocked(m_key, std::move(key));
}

int CItem::GetNewMessageCount() const {
    THREAD_MISC::CGuard guard(*m_modelLock);
    return static_cast<int>(m_unreadIds.size());
}

bool CItem::AddUnreadId(const std::string& id) {
    THREAD_MISC::CGuard guard(*m_modelLock);
    return m_unreadIds.insert(id).second;
}

int CItem::AddUnreadIds(const std::vector<std::string>& ids) {
    THREAD_MISC::CGuard guard(*m_modelLock);
    int added = 0;
    for (const std::string& id : ids) {
        // Repeats count once: with b stored already, the ids a, b, a add 1.
        added += m_unreadIds.insert(id).second ? 1 : 0;
    }
    return added;
}

bool CItem::RemoveUnreadId(const std::string& id) {
    THREAD_MISC::CGuard guard(*m_modelLock);
    return m_unreadIds.erase(id) != 0;
}

void CItem::ClearUnreadIds() {
    THREAD_MISC::CGuard guard(*m_modelLock);
    m_unreadIds.clear();
}

void CItem::SetIncomingActivity(bool on) {
    m_incomingActivity = on;
}

bool CItem::HasIncomingActivity() const {
    return m_incomingActivity;
}

void CItem::SetOutgoingRecipient(bool on) {
    m_outgoingRecipient = on;
    if (!on) {
        m_connectPending = false;
    }
}

bool CItem::IsOutgoingRecipient() const {
    return m_outgoingRecipient;
}

void CItem::SetConnectPending(bool on) {
    m_connectPending = on;
}

bool CItem::IsConnectPending() const {
    return m_connectPending;
}

std::string CItem::MakeBuddyKey(std::wstring_view name) {
    return MakeKey(name, "");
}

std::string CItem::MakeChannelKey(std::wstring_view name) {
    return MakeKey(name, "channel\\");
}

std::string CItem::MakeGroupKey(std::wstring_view name) {
    return MakeKey(name, "group\\");
}

std::string CItem::MakeSubChannelKey(std::wstring_view name) {
    return MakeKey(name, "sub\\");
}

}  // namespace BUDDY_
