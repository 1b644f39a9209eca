#pragma once

#include <optional>
#include <string>

#include "platform/kernel/GlobalMemory.h"
#include "platform/ui/Messages.h"

namespace plat {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// The clipboard of the process, and of the display's other programs while an X11Clipboard runs. One thread at a time
// opens it; another's OpenClipboard fails until it is closed.
bool OpenClipboard(HWND owner);
bool CloseClipboard();
// Drops every format; the opener becomes the owner.
bool EmptyClipboard();
// Takes over `data` (the clipboard frees it); CF_UNICODETEXT is text of wchar_t ending in a null character.
// Returns the handle, null when the clipboard is not open on this thread.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// The clipboard's own block, valid until the clipboard is emptied (another program's text: until it is closed); null
// when the format is absent or the clipboard is not open on this thread. Another program's text is read from it
// on the first call of an opening.
HGLOBAL GetClipboardData(UINT format);
// For another program's text, asks that program.
bool IsClipboardFormatAvailable(UINT format);

// The CF_UNICODETEXT this process put on the clipboard, read without opening it (for tests and the display's
// clipboard).
std::optional<std::wstring> ClipboardText();

// Opens the clipboard for `owner`, replaces its contents with `text` as CF_UNICODETEXT and closes it; false when
// another thread holds it open.
bool PutClipboardText(HWND owner, const std::wstring& text);
// Opens the clipboard for `owner` and reads its CF_UNICODETEXT; nothing when it is absent or the clipboard is held.
std::optional<std::wstring> TakeClipboardText(HWND owner);
// A CF_UNICODETEXT block holding `text`, for SetClipboardData.
HGLOBAL ClipboardTextBlock(const std::wstring& text);
// The text of a CF_UNICODETEXT block, up to its terminator or the block's end.
std::wstring ClipboardBlockText(HGLOBAL block);

}  // namespace plat
