#pragma once

#include <deque>
#include <string>

#include "foundation/CLock.h"
#include "foundation/CLogDevice.h"
#include "foundation/listview/CListColumnFitter.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/toolkit/window/CWindowImpl.h"

// The list side of the log window: a report list of the log's lines, one row per line with the icon of its level,
// at most 1000 rows. Write runs on any thread and only queues the line and posts WM_APP to the list; the list,
// subclassed here, shows every queued line in one pass on the UI thread.
class CLogDevWindow : public CLogDevice, private plat::CWindowImplBaseT<> {
public:
    static constexpr std::size_t kMaxRows = 1000;
    static constexpr int kRowHeight = 18;
    static constexpr plat::UINT_PTR kCopyCommand = 99;
    static constexpr plat::UINT_PTR kClearCommand = 100;
    static constexpr plat::UINT_PTR kAutoscrollCommand = 101;

    // Creates the list as a child of `parent` on the calling (UI) thread; `programIcon` (may be null) is the image
    // of level 4, else the Windows logo.
    CLogDevWindow(plat::HWND parent, plat::HICON programIcon);
    ~CLogDevWindow() override;
    CLogDevWindow(const CLogDevWindow&) = delete;
    CLogDevWindow& operator=(const CLogDevWindow&) = delete;

    void Write(int level, const std::wstring& line) override;

    plat::HWND ListWindow() const { return m_list; }
    // The lines written and not yet shown.
    std::size_t PendingCount();

private:
    struct PendingLine {
        int level;
        std::wstring text;
    };

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;
    plat::LRESULT OnShowPending(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnRightButtonUp(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnCopy(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnClear(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnAutoscroll(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnWindowPosChanged(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnNotify(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    void ShowPending();
    void OpenMenu(plat::LPARAM clientPoint);
    void CopySelection() const;

    plat::HWND m_list = nullptr;        // kept after the list is gone, as the handle the device was made with
    std::deque<PendingLine> m_pending;  // at most kMaxRows, under m_lock
    plat::HIMAGELIST m_images = nullptr;
    plat::HMENU m_menu = nullptr;
    bool m_autoscroll = true;
    bool m_fitPending = false;  // lines came while the list was hidden: the column is fitted at the next paint
    THREAD_MISC::CLock m_lock;
    CListColumnFitter m_fitter;
};
