#include "ui/shell/frame/CMainFrame.h"

#include "ui/shell/status/CStatusDlg.h"

void CMainFrame::EditStatusMessage() {
    if (!IsSignedIn()) {
        return;
    }
    const int code = GetStatusCode();
    std::wstring text;
    GetStatusMessage(code, text);
    const std::wstring before = text;
    // The large status strip has a frame for each status code: the dialog shows the status it edits.
    CStatusDlg(this, code, code, text).DoModal(ModalOwner());
    if (text != before) {
        SetStatusMessage(code, text);
    }
}
