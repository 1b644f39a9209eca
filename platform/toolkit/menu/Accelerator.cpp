/*
 * Keeps accelerator tables in one process-wide map by handle and turns key messages into
 * WM_COMMAND. Creating a table copies the caller's entries under a mutex; translating a message
 * looks the handle up under the same mutex, tests the entries in order and sends the first match's
 * command once the lock is released.
 */
#include "platform/toolkit/menu/Accelerator.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {

// `mutex` guards both the map and `next`; hold it for any access to either.
struct Tables {
    std::mutex mutex;
    std::map<HACCEL, std::vector<ACCEL>> byHandle;
    std::uintptr_t next = 1;
};

// The tables are allocated once and not freed, so code running during static destruction can still
// reach them.
Tables& AllTables() {
    static auto* tables = new Tables;
    return *tables;
}

bool Held(UINT vk) {
    return (GetKeyState(static_cast<int>(vk)) & kKeyDown) != 0;
}

// Builds the held modifiers from the same bits as ACCEL::fVirt, which lets Matches compare the two
// directly.
BYTE HeldModifiers() {
    return static_cast<BYTE>((Held(VK_SHIFT) ? FSHIFT : 0) | (Held(VK_CONTROL) ? FCONTROL : 0) |
                             (Held(VK_MENU) ? FALT : 0));
}

bool Matches(const ACCEL& entry, const MSG& msg, BYTE modifiers) {
    if (entry.fVirt & FVIRTKEY) {
        const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        // The modifiers must be equal, not just included: an entry with fVirt 0x09 (FVIRTKEY |
        // FCONTROL) matches modifiers 0x08, but not 0x0C, when Shift is held too.
        return keyDown && entry.key == msg.wParam && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers;
    }
    const bool altChar = msg.message == WM_SYSCHAR;
    // A character entry ignores FSHIFT and FCONTROL; FALT decides whether it needs WM_SYSCHAR or
    // WM_CHAR.
    return (msg.message == WM_CHAR || altChar) && entry.key == msg.wParam && ((entry.fVirt & FALT) != 0) == altChar;
}

std::optional<WORD> CommandFor(HACCEL table, const MSG& msg) {
    const BYTE modifiers = HeldModifiers();
    auto& tables = AllTables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.byHandle.find(table);
    if (it == tables.byHandle.end()) {
        return std::nullopt;
    }
    // With duplicate keys the earliest entry wins.
    for (const auto& entry : it->second) {
        if (Matches(entry, msg, modifiers)) {
            return entry.cmd;
        }
    }
    return std::nullopt;
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& tables = AllTables();
    std::lock_guard lock(tables.mutex);
    // The counter only grows, so a destroyed table's handle is not given out again; shifting makes
    // the first handles 0x10 and 0x20, and starting at 1 keeps null out.
    const auto table = reinterpret_cast<HACCEL>(tables.next++ << 4);
    tables.byHandle.emplace(table, std::vector<ACCEL>(entries, entries + count));
    return table;
}

bool DestroyAcceleratorTable(HACCEL table) {
    auto& tables = AllTables();
    std::lock_guard lock(tables.mutex);
    return tables.byHandle.erase(table) != 0;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!msg || !IsWindow(hwnd)) {
        return 0;
    }
    const auto command = CommandFor(table, *msg);
    if (!command) {
        return 0;
    }
    // CommandFor has already dropped the lock, so the window's handler may itself create or
    // destroy tables; command 0x8050 arrives as wParam 0x18050.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(*command, 1), 0);
    return 1;
}

}  // namespace plat
