#pragma once

#include <memory>

#include "ui/kit/accessibility/CAccLVObjectBase.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"

// The proxy of a hosted list: its name, rows and parent come from the host dialog, for as long as the host and
// the list-view window live.
class CLVAccessibility : public CAccLVObjectBase {
public:
    // With one reference, the caller's.
    static CLVAccessibility* Create(std::weak_ptr<CListViewHostDialog> host, plat::HWND listView);

    plat::HWND GetListView() override;
    plat::HWND GetParentWindow() override;

protected:
    int GetItemCount() override;
    std::wstring GetListName() override;
    std::wstring GetItemName(int index) override;

private:
    CLVAccessibility(std::weak_ptr<CListViewHostDialog> host, plat::HWND listView)
        : m_host(std::move(host)), m_listView(listView) {}

    std::weak_ptr<CListViewHostDialog> m_host;
    plat::HWND m_listView;
};
