#pragma once

#include <array>
#include <span>
#include <string>

// The tables that tie dialog controls and menu items to the keys of their texts, for the language manager's
// ApplyDialogTexts, ReplaceNameInDialogTexts and ApplyMenuTexts. They live for the whole process and are used on
// the user interface's thread only: ReplaceNameInDialogTexts writes each entry's default text there.

namespace LNG {

// A control (or menu item) and the key of its text. The default text starts empty and is filled at run time from
// the control's template text.
struct TextEntry {
    TextEntry(int id, const char* key) : id(id), key(key) {}

    int id;
    const char* key;
    std::wstring defaultText;
};

// One popup of a menu: its items (a command identifier, or a position when below 100), where the popup's own item
// stands in its menu, the nested sections of the items' and of that item's texts, and that item's key. An entry
// without a top-level section or key leaves the popup's own item alone.
struct MenuTextEntry {
    std::span<TextEntry> items;
    int position = 0;
    const char* itemSection = nullptr;
    const char* topSection = nullptr;
    const char* topKey = nullptr;
};

namespace tables {

extern std::array<TextEntry, 1> aboutDialog;
extern std::array<TextEntry, 3> optionsButtons;
extern std::array<TextEntry, 9> audioPage;
extern std::array<TextEntry, 11> connectionPage;
extern std::array<TextEntry, 1> historyOptionsPage;
extern std::array<TextEntry, 6> hotkeysPage;
extern std::array<TextEntry, 10> interfacePage;
extern std::array<TextEntry, 6> loginDialog;
extern std::array<TextEntry, 10> radioTransmitPage;
extern std::array<TextEntry, 10> radioReceivePage;
extern std::array<TextEntry, 2> reportDialog;
extern std::array<TextEntry, 24> soundAlertsPage;
extern std::array<TextEntry, 5> voxPage;
extern std::array<TextEntry, 4> wizardFrame;
extern std::array<TextEntry, 4> messageBoxWizardFrame;
extern std::array<TextEntry, 4> passwordPage;
extern std::array<TextEntry, 1> passwordInfoPage1;
extern std::array<TextEntry, 1> passwordInfoPage2;

// The main menu's four popups, applied to the menu bar.
extern std::array<MenuTextEntry, 4> mainMenu;
// The tray menu's items, applied to the tray menu; then the status choice, applied to the tray's first popup.
extern std::array<MenuTextEntry, 1> trayMenu;
extern std::array<MenuTextEntry, 1> statusChoiceMenu;

}  // namespace tables

}  // namespace LNG
