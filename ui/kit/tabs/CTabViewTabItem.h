#pragma once

#include <string>

#include "platform/ui/Messages.h"

// One item of a tab strip: the window it shows, a narrow id, the title and the index of its icon.
class CTabViewTabItem {
public:
    CTabViewTabItem() = default;
    CTabViewTabItem(plat::HWND view, std::string id, std::wstring title, int image)
        : m_view(view), m_id(std::move(id)), m_title(std::move(title)), m_image(image) {}

    plat::HWND GetTabView() const { return m_view; }
    const std::string& GetId() const { return m_id; }
    const std::wstring& GetText() const { return m_title; }
    void SetText(std::wstring title) { m_title = std::move(title); }
    int GetImageIndex() const { return m_image; }

private:
    plat::HWND m_view = nullptr;
    std::string m_id;
    std::wstring m_title;
    int m_image = -1;
};
