#pragma once

#include <memory>

#include "platform/ui/Messages.h"

class CCallAlertQueue;
class CContactDrawing;
class CContactsTabDlg;
class CCustomization;
class CSoloManager;
class CUserSettingsWin32;

namespace BUDDY_ {
class CBuddyList;
}

namespace test {

class RecordingClient;

// What the contacts tab and its rows ask of the controller.
struct TabAnswers {
    std::shared_ptr<CUserSettingsWin32> settings;
    std::shared_ptr<CCustomization> customization;
    CCallAlertQueue* alerts = nullptr;
    std::shared_ptr<CSoloManager>* solo = nullptr;
    std::shared_ptr<BUDDY_::CBuddyList> list;
};

// Has the recording client give those answers, with no language installed.
void AnswerTabQueries(RecordingClient& client, const TabAnswers& answers);

// Fills the parent's client area with the tab, gives the rows the tab's font and shows the tab as the current one
// with its list available, as the contacts window does. On the tab's thread.
void ShowAsCurrentTab(CContactsTabDlg& tab, CContactDrawing& drawing, plat::HWND parent);

}  // namespace test
