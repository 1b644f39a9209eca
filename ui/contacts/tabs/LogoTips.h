#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

struct CrosslinkInfo;

namespace BUDDY_ {
class CItem;
}

namespace contactsui {

// A tooltip's text holds at most 79 characters.
constexpr std::size_t kMaxTipText = 79;

// The text of a row's logo: the company of a contact's cross-network link, or for a shared channel "shared with "
// and the companies of the links it is shared with; empty for a row without a logo. Cut to what a tooltip holds.
std::wstring LogoTipText(const BUDDY_::CItem& item, const std::vector<std::shared_ptr<CrosslinkInfo>>& links);

// The tooltips of the logos of the rows in view, one tool per row that has a text, over its logo zone; the
// tooltip watches the list's mouse itself. Made with the tab; registered anew after each rebuild, size change and
// scroll, so that thousands of rows make no more tools than a screenful and no tool is left where a row was. Used
// on the UI thread.
class LogoTips {
public:
    LogoTips() = default;
    LogoTips(const LogoTips&) = delete;
    LogoTips& operator=(const LogoTips&) = delete;
    ~LogoTips();

    void Create(plat::HWND owner);
    // Removes every tool; then the caller adds the rows in view.
    void Clear();
    void Add(plat::HWND list, const plat::RECT& zone, const std::wstring& text);
    int GetTop() const { return m_top; }
    void SetTop(int top) { m_top = top; }

private:
    plat::HWND m_tip = nullptr;
    plat::HWND m_list = nullptr;
    plat::UINT_PTR m_tools = 0;
    int m_top = -1;
};

}  // namespace contactsui
