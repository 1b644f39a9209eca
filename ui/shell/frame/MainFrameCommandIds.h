/*
 * Fixes the numbers by which the main window's commands travel and translates the status commands
 * into status numbers. The command handlers switch on these ids, and several ids can share one
 * handler that tells them apart by value.
 */
#pragma once

#include "platform/kernel/Types.h"

namespace shell {

// The main window's commands, as its menus, accelerators and the tray's menu send them.
inline constexpr plat::WORD kCommandSignIn = 32772;
inline constexpr plat::WORD kCommandSignOut = 32773;
inline constexpr plat::WORD kCommandHistory = 32804;
inline constexpr plat::WORD kCommandShowConversations = 32764;
// This command and the next two reach the same handler: this one flips the search bar's present
// state, the others set it outright.
inline constexpr plat::WORD kCommandToggleSearchTool = 32825;
inline constexpr plat::WORD kCommandShowSearchTool = 32848;
inline constexpr plat::WORD kCommandHideSearchTool = 32849;
inline constexpr plat::WORD kCommandNormalContactList = 32796;
inline constexpr plat::WORD kCommandCompactContactList = 32797;
inline constexpr plat::WORD kCommandChangeStatusMessage = 32807;
inline constexpr plat::WORD kCommandChangePassword = 32790;
inline constexpr plat::WORD kCommandCreateAdHoc = 32876;
inline constexpr plat::WORD kCommandOptions = 32778;
inline constexpr plat::WORD kCommandExportOptions = 32880;
inline constexpr plat::WORD kCommandImportOptions = 32881;
inline constexpr plat::WORD kCommandHelp = 32774;
inline constexpr plat::WORD kCommandReportProblem = 32795;
inline constexpr plat::WORD kCommandAbout = 57664;
inline constexpr plat::WORD kCommandStatusAvailable = 32780;
inline constexpr plat::WORD kCommandStatusBusy = 32784;
inline constexpr plat::WORD kCommandStatusAway = 32786;
inline constexpr plat::WORD kCommandStatusHeadphones = 32785;
// Routed to the sign-out handler rather than the status handler, so it needs no status number
// below.
inline constexpr plat::WORD kCommandStatusOffline = 32771;
inline constexpr plat::WORD kCommandShowMainWindow = 32782;
inline constexpr plat::WORD kCommandHideMainWindow = 32783;
inline constexpr plat::WORD kCommandShow = 32802;
inline constexpr plat::WORD kCommandMixtureMode = 32831;
inline constexpr plat::WORD kCommandSequentialMode = 32832;

// The status a status command chooses: available 2, busy 3, away 4, headphones 5; 0 for another command.
constexpr int StatusOfCommand(plat::WORD command) {
    // The numbers don't follow the order of the ids: away is 32786 and gives 4, headphones is
    // 32785 and gives 5. Subtracting a base from the id would therefore mix them up.
    switch (command) {
        case kCommandStatusAvailable:
            return 2;
        case kCommandStatusBusy:
            return 3;
        case kCommandStatusAway:
            return 4;
        case kCommandStatusHeadphones:
            return 5;
        default:
            return 0;
    }
}

}  // namespace shell
