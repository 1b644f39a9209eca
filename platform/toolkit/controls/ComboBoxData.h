#pragma once

// The state of one combo box, kept by its window, and what its list window asks of it. Used on the box's thread.

#include <string>
#include <vector>

#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

struct ComboItem {
    std::wstring text;
    LPARAM data = 0;
};

struct ComboBoxData {
    std::vector<ComboItem> items;
    int selection = -1;
    // The selection when the list dropped down, for a cancel to go back to.
    int selectionAtDrop = -1;
    bool dropped = false;
    // The button press that dropped the list is still held: its release does not close the list.
    bool pressHeld = false;
    bool settingEdit = false;
    HWND edit = nullptr;
    HWND list = nullptr;
    HFONT font = nullptr;

    LONG ItemHeight() const;
    bool Valid(WPARAM index) const { return index < items.size(); }
};

// Registers "COMBOBOX" and "ComboLBox"; true also when they are registered already.
bool RegisterComboBoxClass();
bool RegisterComboListClass();

// The list tells its box: an item chosen with the mouse, or the list closed without a choice.
void ChooseFromList(HWND combo, int index);
void CancelDropDown(HWND combo);
ComboBoxData* ComboDataOf(HWND combo);

// The most items the dropped list shows at once.
constexpr std::size_t kMaxDroppedItems = 30;

}  // namespace plat::detail
