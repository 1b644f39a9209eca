#pragma once

#include <memory>

#include "history/StorageQuestion.h"
#include "platform/ui/Messages.h"

class CClient;

namespace kit {
class UiThread;
}

namespace dialogs {

// The main window's message that asks the history's question on the UI thread: lParam points to the
// std::shared_ptr<history::StorageQuestion>; its handler runs RunStorageFailureQuestion and, on true, sends
// itself the Exit command.
constexpr plat::UINT kStorageFailureMessage = 0x8468;

// Any thread: hands the question to `mainWindow`'s kStorageFailureMessage on the UI thread by a post through the
// dispatcher, never by a send, so that the asking thread waits only for the question itself (its answer or its
// withdrawal). On the UI thread it is asked at once. A main window gone by then withdraws the question.
void AskStorageFailure(kit::UiThread& dispatcher, plat::HWND mainWindow,
                       std::shared_ptr<history::StorageQuestion> question);

// On the UI thread: runs the database failure dialog modally over the active window and answers the question with
// the user's choice, unless it was withdrawn meanwhile; true when the user chose Cancel, so that the program ends.
bool RunStorageFailureQuestion(CClient* client, plat::HWND iconSource,
                               const std::shared_ptr<history::StorageQuestion>& question);

}  // namespace dialogs
