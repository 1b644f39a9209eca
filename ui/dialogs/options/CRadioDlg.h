#pragma once

#include "audio/CEnumerateCm108.h"
#include "audio/CEnumerateSerial.h"
#include "foundation/CRadioPortSettings.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/CContainedWindow.h"
#include "ui/dialogs/options/RadioRecord.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CPageDlg.h"

namespace NAdvOpt {

// A sub-page of the radio page: a dialog from template N that handles nothing itself; the radio page subclasses it
// and handles its messages in an alternate map.
template <plat::WORD N>
class CRadioSubDlg {
public:
    plat::HWND Create(plat::HWND parent) {
        return m_template.IsValid() ? plat::CreateDialogIndirectParam(m_template.Get(), parent, nullptr, 0) : nullptr;
    }

private:
    CDlgTemplate<N> m_template;
};
using CRadioTxDlg = CRadioSubDlg<308>;
using CRadioRxDlg = CRadioSubDlg<309>;

// The options page of the radio-gateway mode's radio interface: for transmitting (TX) and receiving (RX), how the
// radio is keyed or heard (voice, a serial port's line, a CM108 chip's pin or button), on which device, line and
// level, and the TX wake-up sequence. Apply stores both directions and has the client rebuild its interfaces when
// either changed. The devices are listed when the page is made. Used on the UI thread.
class CRadioDlg : public CPageDlgImpl<310> {
public:
    static constexpr int kPageId = 107;
    // The tab control over the transmit and receive sub-pages.
    static constexpr int kTab = 1175;

    explicit CRadioDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;
    void OnNavigate(int argument) override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // One direction: its sub-page and its working record.
    struct Side {
        bool transmit = false;
        plat::HWND window = nullptr;
        CRadioPortSettings record;
    };

    void MakeSubPages();
    plat::RECT TabInPage() const;
    plat::RECT DisplayArea(const plat::RECT& tab) const;
    void GrowToFit();
    void PlaceSubPages();
    void FillSide(const Side& side);
    void EnableSide(const Side& side, bool initial);
    void LoadSide(const Side& side, const CRadioPortSettings& record);
    void LocaliseSide(const Side& side);
    CRadioPortSettings ReadSide(const Side& side) const;
    void ShowSelectedTab();
    void ReadBack(Side& side);
    void ReadWakeUp();
    Side& SelectedSide();

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnTabChange(int, plat::NMHDR*, bool&);
    plat::LRESULT OnKeying(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnListChange(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnWakeUpKillFocus(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnWakeUpStep(int, plat::NMHDR* header, bool&);
    plat::LRESULT OnVoxLink(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);

    DEVICES::CEnumerateSerial m_ports;
    DEVICES::CEnumerateCm108 m_cm108;
    RadioDevices m_devices;
    CControlPositioner m_positioner;
    CRadioTxDlg m_txPage;
    CRadioRxDlg m_rxPage;
    plat::CContainedWindow m_txSubclass{this, 1};
    plat::CContainedWindow m_rxSubclass{this, 2};
    plat::HWND m_tab = nullptr;
    Side m_tx{true, nullptr, {}};
    Side m_rx{false, nullptr, {}};
};

}  // namespace NAdvOpt
