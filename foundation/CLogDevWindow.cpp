/*
 * Passes log lines from the writing threads to a window through a locked queue and a posted
 * message.
 */
#include "foundation/CLogDevWindow.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

CLogDevWindow::CLogDevWindow(plat::HWND target) : m_target(target) {}

void CLogDevWindow::Write(int level, const std::wstring& line) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_pending.push_back({level, line});
    }
    // Posted only after the line is queued and the lock released, so the handler finds the line
    // and need not wait for this writer.
    if (plat::IsWindow(m_target)) {
        plat::PostMessage(m_target, plat::WM_APP, 0, 0);
    }
}

std::vector<CLogDevWindow::PendingLine> CLogDevWindow::TakePending() {
    std::vector<PendingLine> lines;
    THREAD_MISC::CGuard guard(m_lock);
    // The swap empties the queue without copying the texts.
    lines.swap(m_pending);
    return lines;
}
