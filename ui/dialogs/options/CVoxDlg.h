#pragma once

#include <cstdint>
#include <string>

#include "ui/kit/dialogs/CPageDlg.h"

// The options page of voice activation: whether hands-free talking is keyed by the detector, its thresholds (the
// de-activation one never above the activation one) and times, and whether the VOX contact is kept between
// sessions. Apply stores them and, when anything changed, has the client reload the detector at once. Used on the
// UI thread.
class CVoxDlg : public CPageDlgImpl<311> {
public:
    static constexpr int kPageId = 106;
    // The page's controls.
    static constexpr int kHandsfree = 1050;
    static constexpr int kActivationLabel = 1217;
    static constexpr int kActivationValue = 1226;
    static constexpr int kActivation = 1221;
    static constexpr int kDeactivationLabel = 1219;
    static constexpr int kDeactivationValue = 1228;
    static constexpr int kDeactivation = 1224;
    static constexpr int kTriggerLabel = 1205;
    static constexpr int kTrigger = 1207;
    static constexpr int kTriggerStep = 1209;
    static constexpr int kRelaxationLabel = 1211;
    static constexpr int kRelaxation = 1213;
    static constexpr int kRelaxationStep = 1215;
    static constexpr int kSaveContact = 1353;

    explicit CVoxDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;
    void OnVoxHandsfreeChanged(bool enabled) override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void ReadTime(int box);
    void ShowThresholds();
    void OnActivationMoved();
    void OnDeactivationMoved();
    std::uint32_t& TimeOf(int box);

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHScroll(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHandsfree(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnTimeKillFocus(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnTimeStep(int id, plat::NMHDR* header, bool&);

    bool m_gateway = false;
    std::int32_t m_activation = -80;
    std::int32_t m_deactivation = -80;
    std::uint32_t m_triggerTime = 0;
    std::uint32_t m_relaxationTime = 0;
    std::wstring m_unit = L"dB";
};
