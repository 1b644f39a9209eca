/*
 * Collects messages posted to a window of its own, so that a test can wait for them and compare
 * their parameters.
 */
#include "tests/audio/PostedMessages.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"

namespace test {

PostedMessages::PostedMessages(plat::UINT message) : m_message(message) {
    // The window class needs registering once per process, so the static keeps later instances
    // from repeating it.
    static const bool registered = [] {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = plat::DefWindowProc;
        windowClass.lpszClassName = L"TalvikPostedMessages";
        return plat::RegisterClass(&windowClass);
    }();
    (void)registered;
    m_window = plat::CreateWindowEx(0, L"TalvikPostedMessages", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
}

PostedMessages::~PostedMessages() {
    plat::DestroyWindow(m_window);
}

Posts PostedMessages::Take(std::size_t count) {
    Eventually([&] {
        for (plat::MSG msg; plat::PeekMessage(&msg, m_window, m_message, m_message, plat::PM_REMOVE);) {
            m_posted.emplace_back(msg.wParam, msg.lParam);
        }
        return m_posted.size() >= count;
    });
    // Hands over the posts and leaves the member empty for the next call; should the wait give up,
    // they may be fewer than `count`.
    return std::exchange(m_posted, {});
}

}  // namespace test
