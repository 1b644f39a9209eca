#pragma once

#include "ui/dialogs/options/BalancedIntervals.h"
#include "ui/kit/dialogs/CPageDlg.h"

namespace NAdvOpt {

// The options window's first page: notifications, automatic Away, instances, automatic sign-in, images, ad-hoc
// channels, conversations, language, updates and the marking of unanswered calls. In radio-gateway mode the
// settings that mode does not use are hidden and neither loaded nor stored. Used on the UI thread.
class CInterfaceDlg : public CPageDlgImpl<239> {
public:
    static constexpr int kPageId = 101;
    // The page's controls.
    static constexpr int kOutgoing = 1036;
    static constexpr int kIncoming = 1037;
    static constexpr int kAutoAway = 1073;
    static constexpr int kIdleLabel = 1138;
    static constexpr int kIdleBox = 1137;
    static constexpr int kMultipleInstances = 1043;
    static constexpr int kAutoLogin = 1003;
    static constexpr int kImages = 1348;
    static constexpr int kAdHocs = 1475;
    static constexpr int kOpenConversations = 1452;
    static constexpr int kLanguageLabel = 1093;
    static constexpr int kLanguage = 1088;
    static constexpr int kUpdatesLabel = 1095;
    static constexpr int kUpdates = 1097;
    static constexpr int kUnansweredLabel = 1372;
    static constexpr int kUnanswered = 1371;
    static constexpr int kBalancedLabel = 1368;
    static constexpr int kBalanced = 1087;

    explicit CInterfaceDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void LoadGatewaySkipped();
    void LoadLanguages();
    void LoadUnanswered();
    void ApplyGatewaySkipped();
    void ApplyLanguage();
    void FillUpdateModes();
    void FillUnansweredModes();
    void FillIntervals();
    void ShowBalanced();
    void EnableIdleBox();

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnAutoAway(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnLanguage(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnUpdates(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnUnanswered(plat::WORD, plat::WORD, plat::HWND, bool&);

    BalancedIntervals m_intervals;
    int m_lastLanguage = -1;
    int m_lastUpdates = -1;
    int m_unansweredMode = -1;
    bool m_gateway = false;
    IntervalWords m_words;
};

}  // namespace NAdvOpt
