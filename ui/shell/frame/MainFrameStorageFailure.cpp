#include "history/StorageQuestion.h"
#include "platform/ui/MessageQueue.h"
#include "ui/dialogs/storage/StorageFailureQuestion.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// The history's question about a database it cannot use, asked on the UI thread. The history worker that asks waits
// for the answer or the question's withdrawal only: the question comes by a post, never a send, since the worker may
// be the one that a release of its manager on this thread waits for.

// Before the window is made nobody can answer: the controller answers itself.
bool MainFrameViews::AskStorageFailure(const std::shared_ptr<history::StorageQuestion>& question) {
    const plat::HWND window = m_frame.GetWindow();
    if (window == nullptr || !question) {
        return false;
    }
    dialogs::AskStorageFailure(m_frame.GetUiThread(), window, question);
    return true;
}

// The dialog runs over the active window; Cancel ends the program, a withdrawn question nothing.
void CMainFrame::OnStorageFailure(plat::LPARAM lParam) {
    const auto question = *reinterpret_cast<const std::shared_ptr<history::StorageQuestion>*>(lParam);
    if (question && dialogs::RunStorageFailureQuestion(this, GetWindow(), question)) {
        plat::SendMessage(GetWindow(), plat::WM_COMMAND, kExitCommand, 0);
    }
}
