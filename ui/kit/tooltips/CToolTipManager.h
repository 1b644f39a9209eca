#pragma once

#include <string>

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Messages.h"

class CLogger;

// The tooltip control of one parent window, to which the program's dialogs and windows attach tips for child
// windows or rectangles. Made, used and destroyed on the parent's thread.
class CToolTipManager {
public:
    // The longest text a tool keeps; a longer one is cut.
    static constexpr std::size_t kMaxToolText = 79;

    // `logger` may be null: then failures are not logged.
    explicit CToolTipManager(CLogger* logger = nullptr);
    ~CToolTipManager();
    CToolTipManager(const CToolTipManager&) = delete;
    CToolTipManager& operator=(const CToolTipManager&) = delete;

    bool Create(plat::HWND parent);
    bool IsCreated() const;
    plat::HWND GetHwnd() const { return m_tip; }

    void RelayEvent(plat::MSG* message) const;
    // A tool over the child's place in the parent, numbered after the tools the control holds; the text is the
    // given one, or LPSTR_TEXTCALLBACKW for the parent to give it on demand.
    bool AddWindowTool(plat::HWND child, const wchar_t* text);
    bool AddTool(plat::HWND child);
    bool AddToolText(plat::HWND child, const std::wstring& text);
    bool AddToolRect(plat::HWND window, plat::UINT id, const plat::RECT& rect, const std::wstring& text);
    void RemoveTools(plat::HWND window);

private:
    bool Add(plat::TOOLINFO& tool, const wchar_t* failure);
    int ToolCount() const;

    CLogger* m_logger;
    plat::HWND m_parent = nullptr;
    plat::HWND m_tip = nullptr;
};
