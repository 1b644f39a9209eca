/*
 * Wraps the open, use and close sequence of the clipboard into single calls, and converts text to
 * the memory block the clipboard takes.
 */
#include <algorithm>

#include "platform/toolkit/clipboard/Clipboard.h"

namespace plat {

bool PutClipboardText(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) {
        return false;
    }
    // Emptying also marks the clipboard to be claimed on the display when it is closed.
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_UNICODETEXT, ClipboardTextBlock(text)) != nullptr;
    CloseClipboard();
    return stored;
}

std::optional<std::wstring> TakeClipboardText(HWND owner) {
    if (!OpenClipboard(owner)) {
        return std::nullopt;
    }
    HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
    std::optional<std::wstring> text;
    if (block) {
        // Copied out before closing, since closing can free a block read from another program.
        text = ClipboardBlockText(block);
    }
    CloseClipboard();
    return text;
}

HGLOBAL ClipboardTextBlock(const std::wstring& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    return memory;
}

}  // namespace plat
