#pragma once

// The balloon an edit box shows under its caret: a tracking tooltip owned by the box, made when it is first shown
// and destroyed when it goes.

#include <string>

#include "platform/ui/Messages.h"

namespace plat::detail {

class EditBalloon {
public:
    // Shows (or moves and retitles) the balloon with its tail at `screen`.
    void Show(HWND edit, POINT screen, const std::wstring& title, const std::wstring& text, int icon);
    // False when none was showing.
    bool Hide();
    bool Showing() const { return m_tip != nullptr; }

private:
    HWND m_tip = nullptr;
    std::wstring m_text;
};

}  // namespace plat::detail
