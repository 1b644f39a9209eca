/*
 * Carries a storage question from whichever thread raised it to a modal dialog. AskStorageFailure
 * gets onto the dispatcher's thread, AskOnUiThread sends the main window its message, and
 * RunStorageFailureQuestion shows the dialog. Where no window or dialog can be had, the question
 * is withdrawn.
 */
#include "ui/dialogs/storage/StorageFailureQuestion.h"

#include <utility>

#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "ui/dialogs/storage/CDatabaseFailureDlg.h"
#include "ui/dialogs/storage/StorageFailureText.h"
#include "ui/kit/thread/UiThread.h"

namespace dialogs {
namespace {

void AskOnUiThread(plat::HWND mainWindow, const std::shared_ptr<history::StorageQuestion>& question) {
    if (!plat::IsWindow(mainWindow)) {
        question->Withdraw();
        return;
    }
    // SendMessage returns only after the handler has, so the address of this local copy stays
    // valid for the handler, which must copy the pointer to keep it longer.
    auto held = question;
    plat::SendMessage(mainWindow, kStorageFailureMessage, static_cast<plat::WPARAM>(question->Kind()),
                      reinterpret_cast<plat::LPARAM>(&held));
}

}  // namespace

void AskStorageFailure(kit::UiThread& dispatcher, plat::HWND mainWindow,
                       std::shared_ptr<history::StorageQuestion> question) {
    if (plat::GetWindowThreadProcessId(dispatcher.GetWindow(), nullptr) == plat::GetCurrentThreadId()) {
        AskOnUiThread(mainWindow, question);
        return;
    }
    dispatcher.Post([mainWindow, question = std::move(question)] { AskOnUiThread(mainWindow, question); });
}

bool RunStorageFailureQuestion(CClient* client, plat::HWND iconSource,
                               const std::shared_ptr<history::StorageQuestion>& question) {
    if (question->IsWithdrawn()) {
        return false;
    }
    CDatabaseFailureDlg dialog(client, iconSource, question);
    // A dialog that cannot be made leaves nobody to answer: the ladder then ends as withdrawn, touching no file.
    if (dialog.DoModal() == -1) {
        question->Withdraw();
        return false;
    }
    // Answer runs first, so a Cancel that it turns down does not end the program.
    return question->Answer(dialog.GetResult()) && dialog.GetResult() == storage_failure::kCancelCode;
}

}  // namespace dialogs
