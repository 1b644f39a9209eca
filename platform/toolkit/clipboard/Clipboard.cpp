#include "platform/toolkit/clipboard/Clipboard.h"

#include <cwchar>
#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"

namespace plat {
namespace {

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

struct Board {
    std::mutex mutex;
    DWORD openedBy = 0;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> formats;

    bool OpenHere() const { return openedBy != 0 && openedBy == GetCurrentThreadId(); }
    void Clear() {
        for (const auto& [format, data] : formats) {
            GlobalFree(data);
        }
        formats.clear();
    }
};

Board& TheBoard() {
    static auto* board = new Board;
    return *board;
}

}  // namespace

bool OpenClipboard(HWND owner) {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    if (board.openedBy != 0 && !board.OpenHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    board.openedBy = GetCurrentThreadId();
    board.owner = owner;
    return true;
}

bool CloseClipboard() {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    if (!board.OpenHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    board.openedBy = 0;
    return true;
}

bool EmptyClipboard() {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    if (!board.OpenHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    board.Clear();
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    if (!board.OpenHere() || !data) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (auto it = board.formats.find(format); it != board.formats.end() && it->second != data) {
        GlobalFree(it->second);
    }
    board.formats[format] = data;
    return data;
}

HGLOBAL GetClipboardData(UINT format) {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    if (!board.OpenHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = board.formats.find(format);
    return it == board.formats.end() ? nullptr : it->second;
}

bool IsClipboardFormatAvailable(UINT format) {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    return board.formats.count(format) != 0;
}

std::optional<std::wstring> ClipboardText() {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    auto it = board.formats.find(CF_UNICODETEXT);
    if (it == board.formats.end()) {
        return std::nullopt;
    }
    return ClipboardBlockText(it->second);
}

std::wstring ClipboardBlockText(HGLOBAL block) {
    const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
    const std::size_t capacity = GlobalSize(block) / sizeof(wchar_t);
    std::wstring result = text ? std::wstring(text, wcsnlen(text, capacity)) : std::wstring();
    GlobalUnlock(block);
    return result;
}

}  // namespace plat
