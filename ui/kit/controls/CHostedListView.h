#pragma once

#include <memory>
#include <string>

#include "foundation/listview/CListColumnFitter.h"
#include "platform/gdi/CMemorySurface.h"
#include "ui/kit/accessibility/CAccessibleWidget.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/controls/KitWindow.h"

// The toolkit's list view taken over for a dialog that hosts an owner-data list: it paints through a back buffer
// that only grows, selects the row under a right click, hands double clicks, context-menu requests and scroll
// tracking to its host, keeps its column fitted and describes itself to screen readers. Lives as long as its
// dialog; used on the UI thread.
class CHostedListView : public kit::KitWindow, public CAccessibleWidget {
public:
    CHostedListView(CClient* client, std::string section);

    using kit::KitWindow::SubclassWindow;
    void SetHost(std::weak_ptr<CListViewHostDialog> host) { m_host = std::move(host); }
    // The client whose language names the list's parts.
    void SetOwnerContext(CClient* client) { m_client = client; }
    void SetRowHeight(int height) { m_rowHeight = height; }
    // Fits column 0 to the list's width (less the vertical scroll bar when `itemCount` rows overflow `height`).
    void FitColumns(bool firstPass, int width, int height, int itemCount);

protected:
    plat::IAccessible* CreateAccessible() override;
    CClient* GetClient() override { return m_client; }
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Paint();
    void OnDoubleClick(plat::POINT point);
    void OnRightDown(plat::POINT point);

    CClient* m_client;
    std::weak_ptr<CListViewHostDialog> m_host;
    CListColumnFitter m_fitter;
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    int m_rowHeight = 0;
};
