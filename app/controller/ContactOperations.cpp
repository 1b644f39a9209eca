#include "app/controller/CClientCore.h"

// The contact list's results and the contact views. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::RefreshContactViews() {}

void CClientCore::OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& /*conversation*/, bool /*refreshAll*/) {}

void CClientCore::OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& /*item*/, bool /*refreshAll*/) {}

void CClientCore::EmptyHookI() {}

void CClientCore::OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

void CClientCore::AddNotification(const std::wstring& /*text*/) {}

bool CClientCore::FixedQueryC(int /*value*/) {
    return false;
}

void CClientCore::EmptyHookJ() {}

void CClientCore::PostNop() {}

}  // namespace controller
