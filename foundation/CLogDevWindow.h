#pragma once

#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/CLogDevice.h"
#include "platform/ui/Messages.h"

// Hands log lines to a window on its own thread: Write only queues the line and posts WM_APP, so no window work
// happens on the writer's thread or under the logger's lock. Many lines written between two handler runs are
// taken together.
class CLogDevWindow : public CLogDevice {
public:
    struct PendingLine {
        int level;
        std::wstring text;
    };

    explicit CLogDevWindow(plat::HWND target);

    void Write(int level, const std::wstring& line) override;
    // Called by the window on WM_APP: every line queued since the last call, oldest first.
    std::vector<PendingLine> TakePending();

private:
    plat::HWND m_target;
    THREAD_MISC::CLock m_lock;
    std::vector<PendingLine> m_pending;
};
