/*
 * Readies a contacts tab for a test in two steps: the recording client is given its answers to the
 * tab's queries, and the tab is then sized, given its font and shown.
 */
#include "tests/ui/contacts/TabSupport.h"

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/RecordingClient.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace test {

using namespace plat;

void AnswerTabQueries(RecordingClient& client, const TabAnswers& answers) {
    client.SetResult<&CClient::GetSettings>(answers.settings);
    client.SetResult<&CClient::GetCustomization>(answers.customization);
    // The directory does not exist, so no language file can be loaded from it.
    client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    // This answer and the next are plain pointers, so the caller must keep their targets alive
    // while the client may hand them out.
    client.SetResult<&CClient::GetCallAlertQueue>(answers.alerts);
    client.SetResult<&CClient::GetSoloManagerRef>(answers.solo);
    client.SetResult<&CClient::GetBuddyList>(answers.list);
}

void ShowAsCurrentTab(CContactsTabDlg& tab, CContactDrawing& drawing, HWND parent) {
    const HWND window = tab.GetHwnd();
    RECT client{};
    GetClientRect(parent, &client);
    SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
    // The rows take the font that the tab's window reports, and have it before the tab is shown.
    drawing.SetFonts(reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0)), window);
    tab.SetListAvailable(true);
    tab.Show(true);
    tab.Activate();
}

}  // namespace test
