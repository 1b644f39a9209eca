/*
 * Runs the microphone failure notice: set-up loads the icons and texts and lays the dialog out,
 * and its command buttons all close it through OnEnd. The command id becomes the dialog's result,
 * which is how the caller learns the user's choice.
 */
#include "ui/dialogs/notices/CMicProblemDlg.h"

#include <utility>

#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/kit/dialogs/MessageFit.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 279;
constexpr int kDescription = 280;
constexpr int kBellIcon = 13;
constexpr int kHeightBound = 100;

}  // namespace

CMicProblemDlg::CMicProblemDlg(CClient* client, HWND iconSource) : CSmallIconDlg<278>(kBellIcon, client, iconSource) {}

bool CMicProblemDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    using Map = MessageMap<CMicProblemDlg>;
    // Built once and shared by all instances; it holds member pointers only, and the instance is
    // passed to Process.
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(kHelp, &CMicProblemDlg::OnEnd),
        Map::OnCommand(kSettings, &CMicProblemDlg::OnEnd),
        Map::OnCommand(kClose, &CMicProblemDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CMicProblemDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CMicProblemDlg::OnInitDialog() {
    const HWND title = GetDlgItem(kTitle);
    LoadBrandingIcons(title);
    // Lines the icon up with the Help button's left edge and the title's top.
    SetIconPosition(kit::RectInParent(GetDlgItem(kHelp), m_hWnd).left, kit::RectInParent(title, m_hWnd).top);
    MakeLinkStatic(GetDlgItem(kDescription));
    ApplyTexts();
    const int corner[] = {kSettings, kClose};
    const int left[] = {kHelp};
    // Comes after ApplyTexts, so the layout sees the final texts and the bold title.
    kit::LayOutMessageDialog(m_hWnd, Positioner(), {kTitle, kDescription, corner, left, kHeightBound, false});
    return GetDlgItem(kSettings);
}

void CMicProblemDlg::ApplyTexts() {
    const dialogs::SectionTexts texts(Client(), "microphone_error");
    const std::wstring title = texts("title");
    SetWindowText(title.empty() ? Caption() : title);
    const std::pair<int, const char*> controls[] = {
        {kTitle, "caption"}, {kDescription, "description"}, {kHelp, "help"}, {kSettings, "settings"}, {kClose, "close"},
    };
    for (const auto& [id, key] : controls) {
        // A missing translation leaves the control with the text it already has.
        if (const std::wstring text = texts(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
    GetDlgItem(kTitle).SetFont(BoldFont());
}

LRESULT CMicProblemDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    // The id is passed on unchanged, so a new closing button needs just a map entry and a caller
    // that knows its id.
    EndDialog(id);
    return 0;
}
