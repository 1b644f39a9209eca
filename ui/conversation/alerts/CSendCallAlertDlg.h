#pragma once

#include <memory>
#include <string>

#include "ui/kit/dialogs/CSmallIconDlg.h"

namespace BUDDY_ {
class CItem;
}

// The modal dialog in which the user writes a call alert before it is sent and, for a channel, chooses who receives
// it. The controller's send operation runs it over the main window and reads its text and level after IDOK. Used on
// the UI thread.
class CSendCallAlertDlg : public CSmallIconDlg<323> {
public:
    // The level chosen for a channel: the users connected to it, or all of them.
    static constexpr int kLevelConnected = 1;
    static constexpr int kLevelAll = 3;

    CSendCallAlertDlg(CClient* client, plat::HWND iconSource, std::shared_ptr<BUDDY_::CItem> recipient);

    // After IDOK: the text typed, empty when the box was never changed, so that the receiver shows its own default.
    const std::wstring& GetResultText() const { return m_resultText; }
    // After IDOK: kLevelConnected or kLevelAll for a channel, 0 for any other recipient.
    int GetLevel() const { return m_level; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;

private:
    bool IsChannel() const;
    void SetTexts();
    void SetUpLevelChoice();
    void AnchorControls();

    plat::LRESULT OnTextChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);

    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    std::wstring m_resultText;
    bool m_edited = false;
    int m_level = 0;
};
