/*
 * Feeds a list's accessibility proxy from its host dialog. Getters that ask the host lock it for
 * that one call, and give null, zero or an empty text once it is gone.
 */
#include "ui/kit/accessibility/CLVAccessibility.h"

#include "platform/ui/Window.h"

using namespace plat;

CLVAccessibility* CLVAccessibility::Create(std::weak_ptr<CListViewHostDialog> host, HWND listView) {
    return new CLVAccessibility(std::move(host), listView);
}

HWND CLVAccessibility::GetListView() {
    // Asking expired() is enough here, because the host itself is not called.
    return !m_host.expired() && IsWindow(m_listView) ? m_listView : nullptr;
}

HWND CLVAccessibility::GetParentWindow() {
    const auto host = m_host.lock();
    return host && IsWindow(m_listView) ? host->GetParentHwnd() : nullptr;
}

int CLVAccessibility::GetItemCount() {
    const auto host = m_host.lock();
    return host ? host->GetItemCount() : 0;
}

std::wstring CLVAccessibility::GetListName() {
    const auto host = m_host.lock();
    return host ? host->GetAccessibleName() : std::wstring();
}

std::wstring CLVAccessibility::GetItemName(int index) {
    const auto host = m_host.lock();
    return host ? host->GetItemText(index) : std::wstring();
}
