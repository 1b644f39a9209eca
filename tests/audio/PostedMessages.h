#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/ui/Messages.h"

namespace test {

using Posts = std::vector<std::pair<plat::WPARAM, plat::LPARAM>>;

// A window of the test's thread whose posted messages of one number the test takes from its queue.
class PostedMessages {
public:
    explicit PostedMessages(plat::UINT message);
    ~PostedMessages();
    PostedMessages(const PostedMessages&) = delete;
    PostedMessages& operator=(const PostedMessages&) = delete;

    plat::HWND Window() const { return m_window; }

    // Waits in real time, since the watchers report from threads of their own, until `count` messages came, and
    // takes all that came.
    Posts Take(std::size_t count);

private:
    const plat::UINT m_message;
    plat::HWND m_window = nullptr;
    Posts m_posted;
};

}  // namespace test
