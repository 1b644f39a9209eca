#include "platform/toolkit/clipboard/Clipboard.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/clipboard/ClipboardLink.h"

namespace plat {
namespace {

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

struct Board {
    std::mutex mutex;
    DWORD openedBy = 0;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> formats;
    // Another program owns the display's clipboard: `formats` only holds what was read from it while open.
    bool foreign = false;
    bool claimOnClose = false;  // emptied while open: the display's clipboard is to become ours
    bool clearOnClose = false;  // taken by another program while open: what was read stays until closed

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

// The display's clipboard, apart from the board's mutex: asking it waits for the display's thread, which reads the
// board to answer other programs.
struct Link {
    std::mutex mutex;
    detail::ClipboardLink* link = nullptr;
};

Link& TheLink() {
    static auto* link = new Link;
    return *link;
}

void ClaimDisplayClipboard() {
    auto& link = TheLink();
    std::lock_guard lock(link.mutex);
    if (link.link) {
        link.link->Claim();
    }
}

std::optional<std::wstring> ForeignText() {
    auto& link = TheLink();
    std::lock_guard lock(link.mutex);
    return link.link ? link.link->ForeignText() : std::nullopt;
}

// Reads another program's text into the board while the clipboard is open here, once an opening. The board is not
// locked meanwhile: the display answers on its own thread.
HGLOBAL FetchForeignText(Board& board, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const std::optional<std::wstring> text = ForeignText();
    lock.lock();
    if (!text || !board.OpenHere() || !board.foreign || board.formats.count(CF_UNICODETEXT)) {
        return nullptr;
    }
    return board.formats[CF_UNICODETEXT] = ClipboardTextBlock(*text);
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
    if (board.foreign) {
        // The other program's contents may have changed since they were last read.
        board.Clear();
    }
    return true;
}

bool CloseClipboard() {
    auto& board = TheBoard();
    std::unique_lock lock(board.mutex);
    if (!board.OpenHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    board.openedBy = 0;
    if (std::exchange(board.clearOnClose, false)) {
        board.Clear();
    }
    const bool claim = std::exchange(board.claimOnClose, false);
    lock.unlock();
    if (claim) {
        ClaimDisplayClipboard();
    }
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
    board.foreign = false;
    board.clearOnClose = false;
    board.claimOnClose = true;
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
    std::unique_lock lock(board.mutex);
    if (!board.OpenHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = board.formats.find(format);
    if (it != board.formats.end()) {
        return it->second;
    }
    return board.foreign && format == CF_UNICODETEXT ? FetchForeignText(board, lock) : nullptr;
}

bool IsClipboardFormatAvailable(UINT format) {
    auto& board = TheBoard();
    std::unique_lock lock(board.mutex);
    if (board.formats.count(format) != 0) {
        return true;
    }
    if (!board.foreign || format != CF_UNICODETEXT) {
        return false;
    }
    lock.unlock();
    return ForeignText().has_value();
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

namespace detail {

void SetClipboardLink(ClipboardLink* link) {
    {
        auto& shared = TheLink();
        std::lock_guard lock(shared.mutex);
        shared.link = link;
    }
    if (!link) {
        // Another program's contents are out of reach now: the clipboard is the process's own again, and empty.
        auto& board = TheBoard();
        std::lock_guard lock(board.mutex);
        if (std::exchange(board.foreign, false)) {
            board.clearOnClose = board.openedBy != 0;
            if (board.openedBy == 0) {
                board.Clear();
            }
        }
    }
}

void ClipboardTakenByOtherProgram() {
    auto& board = TheBoard();
    std::lock_guard lock(board.mutex);
    board.foreign = true;
    board.claimOnClose = false;
    if (board.openedBy == 0) {
        board.Clear();
    } else {
        board.clearOnClose = true;
    }
}

}  // namespace detail

}  // namespace plat
