/*
 * Makes a group of part of a channel's users, whose name follows from the kind and whose key
 * follows from the name.
 */
#include "contacts/CSubChannel.h"

#include "contacts/vocabulary/PresenceCodes.h"

namespace BUDDY_ {

namespace {

std::wstring SubChannelName(int kind) {
    // Any kind but kModerators falls to the second name, so kinds 0 and 2 share it.
    return kind == CChannel::kModerators ? L"Moderators" : L"Untrusted users only";
}

}  // namespace

CSubChannel::CSubChannel(int kind, ModelLock lock)
    : CGroup(SubChannelName(kind), std::move(lock), &MakeSubChannelKey), m_kind(kind) {}

int CSubChannel::GetOnlineCount() const {
    return CountLiveMembers([](int code) { return code != kStatusOffline; });
}

void CSubChannel::UpdateKey() {
    // Uses the same key function the constructor hands to CGroup, so both give keys of one form.
    SetKey(MakeSubChannelKey(GetName()));
}

bool CSubChannel::IsEmpty() {
    return HasNoMembers();
}

}  // namespace BUDDY_
