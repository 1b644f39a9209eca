/*
 * Holds the fixed table that ties each action's hot-key id to its three controls and to the getter
 * and setter of its setting.
 */
#include "ui/dialogs/options/HotKeyRows.h"

#include <array>

#include "foundation/CUserSettings.h"

namespace NAdvOpt {

namespace {

// The control ids follow no pattern from row to row, so take them from here and never compute them
// from the id.
const std::array<HotKeyRow, 5> kRows{{
    {1, 1051, 1041, 1045, &CUserSettings::GetHotKeySpeak, &CUserSettings::SetHotKeySpeak},
    {2, 1039, 1044, 1046, &CUserSettings::GetHotKeyLock, &CUserSettings::SetHotKeyLock},
    {3, 1070, 1082, 1079, &CUserSettings::GetHotKeyReplay, &CUserSettings::SetHotKeyReplay},
    {4, 1450, 1252, 1253, &CUserSettings::GetHotKeyAC, &CUserSettings::SetHotKeyAC},
    {5, 1251, 1451, 1453, &CUserSettings::GetHotKeyChorus, &CUserSettings::SetHotKeyChorus},
}};

}  // namespace

std::span<const HotKeyRow> HotKeyRows() {
    return kRows;
}

}  // namespace NAdvOpt
