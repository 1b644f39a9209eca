#include <algorithm>
#include <cwctype>
#include <iterator>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextEdit.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"

namespace LNG {
namespace {

constexpr std::wstring_view kNamePlaceholder = L"%name%";
// The link control keeps its text its own way and hands it out through its own two messages.
constexpr const wchar_t* kLinkClass = L"UrlStaticWndClass";
constexpr plat::UINT kLinkGetTextLength = 1054;
constexpr plat::UINT kLinkGetText = 1055;
constexpr std::size_t kMaxControlText = 2048;
constexpr std::size_t kMaxMenuText = 127;

std::wstring ReadText(plat::HWND control, plat::UINT lengthMessage, plat::UINT textMessage) {
    const auto length = plat::SendMessage(control, lengthMessage, 0, 0);
    if (length <= 0) {
        return {};
    }
    std::vector<wchar_t> buffer(std::min<std::size_t>(static_cast<std::size_t>(length), kMaxControlText) + 1);
    plat::SendMessage(control, textMessage, buffer.size(), reinterpret_cast<plat::LPARAM>(buffer.data()));
    // Whatever the control wrote, the text ends within the buffer.
    buffer.back() = L'\0';
    return buffer.data();
}

std::wstring ControlText(plat::HWND control) {
    std::wstring className;
    plat::GetClassName(control, &className);
    return className == kLinkClass ? ReadText(control, kLinkGetTextLength, kLinkGetText)
                                   : ReadText(control, plat::WM_GETTEXTLENGTH, plat::WM_GETTEXT);
}

// Menu items below 100 are positions, the others commands.
bool ByPosition(int item) {
    return item < 100;
}

std::wstring MenuText(plat::HMENU menu, plat::UINT item, bool byPosition) {
    wchar_t buffer[kMaxMenuText + 1] = {};
    plat::MENUITEMINFO info;
    info.fMask = plat::MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = static_cast<plat::UINT>(std::size(buffer));
    return plat::GetMenuItemInfo(menu, item, byPosition, &info) ? std::wstring(buffer) : std::wstring();
}

void SetMenuText(plat::HMENU menu, plat::UINT item, bool byPosition, std::wstring text) {
    plat::MENUITEMINFO info;
    info.fMask = plat::MIIM_STRING;
    info.dwTypeData = text.data();
    info.cch = static_cast<plat::UINT>(text.size());
    plat::SetMenuItemInfo(menu, item, byPosition, &info);
}

// A single "&" before a character marks the mnemonic; "&&" is an ampersand.
bool HasMnemonic(std::wstring_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'&') {
            if (text[i + 1] != L'&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// The character an accelerator's key stands for, 0 for none: a character key is its character; of the virtual keys
// only the letters and digits, whose codes are their capitals and digits (the codes of the others, such as F5's,
// fall on characters that have nothing to do with them).
wchar_t KeyCharacter(const plat::ACCEL& accel) {
    const wchar_t key = accel.key;
    if (!(accel.fVirt & plat::FVIRTKEY) || (key >= L'A' && key <= L'Z') || (key >= L'0' && key <= L'9')) {
        return key;
    }
    return 0;
}

// Marks the accelerator's character as the mnemonic: the first character of the text that is the key's character as
// it is or upper-cased, so that a virtual key, stored as a capital, marks only a capital. Nothing is marked when the
// text has a mnemonic already: a second one would make the item's letter ambiguous.
void MarkAccelerator(std::wstring& text, const plat::ACCEL& accel) {
    const wchar_t key = KeyCharacter(accel);
    if (!key || HasMnemonic(text)) {
        return;
    }
    const auto upper = static_cast<wchar_t>(std::towupper(key));
    if (const auto found = text.find_first_of(std::wstring{key, upper}); found != std::wstring::npos) {
        text.insert(found, 1, L'&');
    }
}

}  // namespace

void CLanguageMngWin32::ApplyDialogTexts(plat::HWND dialog, std::span<const TextEntry> table, CSection& section) {
    if (!dialog) {
        return;
    }
    for (const auto& entry : table) {
        if (plat::HWND control = plat::GetDlgItem(dialog, entry.id)) {
            const std::wstring text = section.GetText(entry.key);
            plat::SetWindowText(control, text.empty() ? entry.defaultText : text);
        }
    }
}

void CLanguageMngWin32::ReplaceNameInDialogTexts(plat::HWND dialog, std::span<TextEntry> table) {
    if (!dialog) {
        return;
    }
    for (auto& entry : table) {
        if (plat::HWND control = plat::GetDlgItem(dialog, entry.id)) {
            entry.defaultText = ReplaceAll(ControlText(control), kNamePlaceholder, m_networkDisplayName);
        }
    }
}

void CLanguageMngWin32::ApplyMenuTexts(plat::HMENU menu, CSection& section, std::span<const MenuTextEntry> table,
                                       const AcceleratorMap* accelerators) {
    for (const auto& entry : table) {
        const auto position = static_cast<plat::UINT>(entry.position);
        if (entry.topSection && entry.topKey) {
            std::wstring text = section.GetSection(entry.topSection)->GetText(entry.topKey);
            if (text.empty()) {
                text = ReplaceAll(MenuText(menu, position, true), kNamePlaceholder, m_networkDisplayName);
            }
            if (!text.empty()) {
                SetMenuText(menu, position, true, std::move(text));
            }
        }
        if (plat::HMENU popup = plat::GetSubMenu(menu, entry.position)) {
            ReplaceNameInMenuTexts(popup, section, entry, accelerators);
        }
    }
}

void CLanguageMngWin32::ReplaceNameInMenuTexts(plat::HMENU popup, CSection& section, const MenuTextEntry& entry,
                                               const AcceleratorMap* accelerators) {
    if (!entry.itemSection) {
        return;
    }
    const auto items = section.GetSection(entry.itemSection);
    for (const auto& item : entry.items) {
        const auto id = static_cast<plat::UINT>(item.id);
        const bool byPosition = ByPosition(item.id);
        std::wstring text = items->GetText(item.key);
        if (text.empty()) {
            text = ReplaceAll(MenuText(popup, id, byPosition), kNamePlaceholder, m_networkDisplayName);
        }
        if (text.empty()) {
            continue;
        }
        if (accelerators) {
            if (auto it = accelerators->find(id); it != accelerators->end()) {
                MarkAccelerator(text, it->second);
            }
        }
        SetMenuText(popup, id, byPosition, std::move(text));
    }
}

}  // namespace LNG
