/*
 * Makes character messages out of key presses on a US layout. TranslateMessage reads shift and
 * control through GetKeyState, which follows the messages taken from the queue, so it belongs
 * between retrieving a key message and retrieving the next one. CharacterOfKey depends on its
 * arguments alone.
 */
#include "platform/ui/KeyTranslation.h"

#include "platform/kernel/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ThreadQueues.h"

namespace plat {
namespace {

bool Held(int vk) {
    return (GetKeyState(vk) & kKeyDown) != 0;
}

// The character of a key message, with the shift and control states the thread's messages leave.
std::optional<wchar_t> CharacterOf(const MSG& msg, bool system) {
    if (msg.wParam == VK_PACKET) {
        return static_cast<wchar_t>(static_cast<std::uint64_t>(msg.lParam) >> detail::kPacketCharacterShift);
    }
    return detail::CharacterOfKey(static_cast<UINT>(msg.wParam), Held(VK_SHIFT), Held(VK_CONTROL), system);
}

}  // namespace

namespace detail {

std::optional<wchar_t> CharacterOfKey(UINT vk, bool shift, bool control, bool system) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives its control code: C is 'C' - 'A' + 1 = 3. With Alt held the
        // letter itself is kept.
        if (control && !system) {
            return static_cast<wchar_t>(vk - 'A' + 1);
        }
        return static_cast<wchar_t>(shift ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so shift and 2 give '@'.
        static constexpr wchar_t kShifted[] = L")!@#$%^&*(";
        return shift ? kShifted[vk - '0'] : static_cast<wchar_t>(vk);
    }
    switch (vk) {
        case VK_SPACE:
            return L' ';
        case VK_RETURN:
            return L'\r';
        case VK_ESCAPE:
            return L'\x1B';
        case VK_BACK:
            return L'\b';
        case VK_TAB:
            return L'\t';
        default:
            return std::nullopt;
    }
}

}  // namespace detail

bool TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return false;
    }
    const bool system = msg->message == WM_SYSKEYDOWN;
    // Worked out before locking, because GetKeyState takes the same non-recursive mutex.
    const auto character = CharacterOf(*msg, system);
    if (!character) {
        return false;
    }
    // The character comes next, before anything posted after the key.
    std::lock_guard lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    // The mask strips a VK_PACKET character from the upper half of lParam, leaving the key's
    // flags.
    queue->posted.push_front(MSG{msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(*character),
                                 msg->lParam & 0xFFFFFFFF, static_cast<DWORD>(GetClock().TickMs()), msg->pt});
    queue->Wake();
    return true;
}

}  // namespace plat
