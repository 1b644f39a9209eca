#include "session/SenderCheck.h"

#include "app/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"

namespace {

// A single contact has a key of its own that the service gives by name.
bool HasFetchableKey(const BUDDY_::CItem& item) {
    return !item.IsMultiUser() && !item.IsGroup();
}

std::shared_ptr<Crypt::CRsa> CachedKey(const BUDDY_::CItem& item) {
    const auto* holder = dynamic_cast<const BUDDY_::CBuddy*>(&item);
    return holder ? holder->GetPublicKey() : nullptr;
}

}  // namespace

SenderCheck::SenderCheck(CClient* client) : m_client(client) {}

bool SenderCheck::CheckSignature(const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const {
    if (!item) {
        return false;
    }
    if (const auto cached = CachedKey(*item); cached && packet.VerifySignature(cached.get())) {
        return true;
    }
    if (!HasFetchableKey(*item)) {
        return false;
    }
    const auto fetched = FetchKey(*item, TrimSpaces(Utf8ToWide(packet.senderName)));
    return fetched && packet.VerifySignature(fetched.get());
}

bool SenderCheck::CheckReply(const std::shared_ptr<BUDDY_::CItem>& target, const CPacketInfo& packet) const {
    const std::wstring sender = TrimSpaces(Utf8ToWide(packet.senderName));
    if (sender.empty()) {
        return false;
    }
    if (const auto dispatch = m_client ? m_client->GetDispatchAccount() : nullptr;
        dispatch && dispatch->HasName(sender)) {
        return CheckSignature(dispatch, packet);
    }
    return target && target->HasName(sender) && packet.c == target->IsMultiUser() && CheckSignature(target, packet);
}

std::shared_ptr<Crypt::CRsa> SenderCheck::PublicKeyOf(const std::shared_ptr<BUDDY_::CItem>& item) const {
    if (!item) {
        return nullptr;
    }
    if (auto cached = CachedKey(*item)) {
        return cached;
    }
    return HasFetchableKey(*item) ? FetchKey(*item, item->GetName()) : nullptr;
}

std::shared_ptr<Crypt::CRsa> SenderCheck::FetchKey(BUDDY_::CItem& item, const std::wstring& name) const {
    auto* holder = dynamic_cast<BUDDY_::CBuddy*>(&item);
    auto key = holder && m_client ? m_client->GetPublicKey(WideToUtf8(name)) : nullptr;
    if (!key) {
        LogToClient(m_client, kLogError, L"Can't get public key for %s", name);
        return nullptr;
    }
    holder->SetPublicKey(key);
    return key;
}
