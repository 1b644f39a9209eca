#include "ui/shell/frame/CMainFrame.h"

#include "ui/shell/status/CStatusDlg.h"

void CMainFrame::EditStatusMessage() {
    if (!IsSignedIn()) {
        return;
    }
    const int code = GetStatusCode();
    std::wstring text;
    GetStatusMessage(code, text);
    const std::wstring edited = AskStatusText(code, text);
    if (edited != text) {
        SetStatusMessage(code, edited);
    }
}

// The large status strip has a frame for each status code: the dialog shows the status it edits.
std::wstring CMainFrame::AskStatusText(int kind, const std::wstring& text) {
    std::wstring edited = text;
    CStatusDlg(this, kind, kind, edited).DoModal(ModalOwner());
    return edited;
}
