#include <string>
#include <vector>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/SettingsFolder.h"
#include "platform/webview/FileDialog.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

// The options' backups: Export writes the settings to a file the user chooses, Import reads them back under the
// contact list's policy.

namespace {

// Pairs of a name and its patterns, ended by an empty text.
constexpr wchar_t kFilter[] = L"Orvan config files\0*.config\0All files\0*.*\0";
constexpr plat::DWORD kPathCharacters = 4096;

}  // namespace

void CMainFrame::OnExportImportOptions(plat::WORD id) {
    const bool exporting = id == shell::kCommandExportOptions;
    std::vector<wchar_t> path(kPathCharacters, L'\0');
    if (exporting) {
        const std::wstring name = GetSettingsFileName();
        name.copy(path.data(), path.size() - 1);
    }
    plat::OPENFILENAME dialog;
    dialog.hwndOwner = GetWindow();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathCharacters;
    dialog.lpstrDefExt = L"config";
    if (exporting) {
        dialog.lpstrTitle = L"Export Orvan config";
        dialog.Flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST;
        if (plat::GetSaveFileName(&dialog)) {
            GetSettings()->Save(path.data());
        }
        return;
    }
    dialog.lpstrTitle = L"Import Orvan config";
    dialog.Flags = plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST | plat::OFN_FILEMUSTEXIST;
    if (plat::GetOpenFileName(&dialog)) {
        const auto contacts = GetBuddyList();
        GetSettings()->Load(path.data(), contacts ? contacts->GetSettings() : Json::Value());
    }
}
