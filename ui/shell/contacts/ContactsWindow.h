#pragma once

#include <memory>

#include "ui/contacts/frame/CContactsTabbedDlg.h"

class CContactsHost;

namespace shell {

// The contacts window the main window makes when the controller asks for its windows again: a child of `parent`,
// hidden until the controller makes the contacts the active panel, in the stored list style; its contact menu runs
// the ad-hoc wizard and the playback gain dialog. Null when it cannot be made. The caller holds it in place of the
// one before, which it destroys.
// UI thread.
std::shared_ptr<CContactsHost> CreateContactsWindow(const CContactsTabbedDlg::Services& services, plat::HWND parent);

}  // namespace shell
