#pragma once

#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace contactsui {

// The request of a channel's role record from the load servers, posted through the controller's network jobs;
// its end is told on the network job runner.
CContactsTabDlg::RoleRecordRequest MakeRoleRecordRequest(CClient& client);

}  // namespace contactsui
