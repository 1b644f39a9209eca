#pragma once

#include <cstdint>

#include "platform/ui/Cursor.h"
#include "ui/kit/dialogs/CPageDlg.h"

class CHistoryItemStorage;
class CHistoryManager;

// The options page of the local history: how many hours of messages are kept for each contact and whether other
// programs may open the history database; on request the database's statistics and its defragmentation. The page
// keeps no store: each request takes the signed-in user's history anew, since signing out frees it while the page
// is open. Used on the UI thread.
class CHistoryOptDlg : public CPageDlgImpl<408> {
public:
    static constexpr int kPageId = 108;
    // The page's controls.
    static constexpr int kHours = 1381;
    static constexpr int kHoursUpDown = 1382;
    static constexpr int kShowLink = 1384;
    static constexpr int kRecords = 1386;
    static constexpr int kStoredVoice = 1388;
    static constexpr int kDefragmented = 1390;
    static constexpr int kStatus = 1394;
    static constexpr int kRun = 1392;
    static constexpr int kSharedAccess = 1480;

    explicit CHistoryOptDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void ShowHours();
    void ShowStatistics();
    bool FillStatistics(CHistoryItemStorage& storage);

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHoursChange(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnDeltaPos(int, plat::NMHDR* header, bool&);
    plat::LRESULT OnSharedAccess(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnRun(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnLinkActivated(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnSetCursor(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);

    std::uint32_t m_hours = 1;
    // The wait cursor while the statistics are gathered; none otherwise.
    plat::HCURSOR m_cursor = nullptr;
};
