/*
 * Passes name and lock to CBuddy and fixes the online value.
 */
#include "contacts/CMetaContact.h"

namespace BUDDY_ {

CMetaContact::CMetaContact(std::wstring name, int online, ModelLock lock)
    : CBuddy(std::move(name), std::move(lock)), m_online(online) {}

}  // namespace BUDDY_
