#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/options/CFileTrait.h"
#include "ui/dialogs/options/SoundAlertRows.h"
#include "ui/kit/dialogs/CPageDlg.h"

namespace NAdvOpt {

// The options page of the nine alert sounds: each is on while its setting names a file, which the user picks and
// plays for a test. Used on the UI thread.
class CSoundAlertsDlg : public CPageDlgImpl<398> {
public:
    static constexpr int kPageId = 102;

    // One sound's row: its check box, Test and Change buttons over the sound's file setting.
    class COption : public CFileTrait {
    public:
        COption(CSoundAlertsDlg& page, const SoundAlertRow& row, Bindings bindings, std::wstring programFolder);

        void Load() override;
        std::wstring GetValue() const override;
        bool Change() override;
        void OnCheckClicked() override;
        bool OnCommand(plat::WORD code, plat::WORD id) override;

    private:
        void EnableButtons(bool enable);

        CSoundAlertsDlg& m_page;
        SoundAlertRow m_row;
    };

    explicit CSoundAlertsDlg(const PageServices& services);

    plat::HWND CreatePage(plat::HWND parent) override;
    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);

    std::vector<std::shared_ptr<COption>> m_options;
};

}  // namespace NAdvOpt
