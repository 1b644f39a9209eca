/*
 * Wraps a tooltip control and registers areas of a window as its tools. Create must come first, as
 * it makes the control and stores the parent against which child tools are placed. AddTool,
 * AddToolText and AddWindowTool describe a child by its rectangle in the parent, AddToolRect takes
 * a rectangle as given, and they all end in Add, which logs a refusal.
 */
#include "ui/kit/tooltips/CToolTipManager.h"

#include "foundation/CLogger.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

// Each delay travels in the low word of MAKELPARAM, so it must fit in 16 bits.
constexpr int kInitialMs = 1000;
constexpr int kAutoPopMs = 3000;
constexpr int kReshowMs = 2000;

}  // namespace

CToolTipManager::CToolTipManager(CLogger* logger) : m_logger(logger) {}

CToolTipManager::~CToolTipManager() {
    if (IsCreated()) {
        DestroyWindow(m_tip);
    }
}

bool CToolTipManager::Create(HWND parent) {
    m_parent = parent;
    // No visual styles exist here, so the plain style is the only one.
    m_tip =
        CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, parent, 0, nullptr);
    if (!m_tip) {
        return false;
    }
    SendMessage(m_tip, TTM_SETMAXTIPWIDTH, 0, 0);
    SendMessage(m_tip, TTM_ACTIVATE, 1, 0);
    SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(kInitialMs, 0));
    SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kAutoPopMs, 0));
    SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(kReshowMs, 0));
    return true;
}

bool CToolTipManager::IsCreated() const {
    // The control is owned by the parent window and is destroyed along with it, so a stored handle
    // alone does not prove that it still exists.
    return m_tip && IsWindow(m_tip);
}

void CToolTipManager::RelayEvent(MSG* message) const {
    if (IsCreated()) {
        SendMessage(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
    }
}

bool CToolTipManager::AddWindowTool(HWND child, const wchar_t* text) {
    TOOLINFO tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_parent;
    tool.uId = static_cast<UINT_PTR>(ToolCount() + 1);
    GetWindowRect(child, &tool.rect);
    // Converts the rectangle's two corners from screen to parent coordinates. The area is fixed
    // from then on: a child moved later leaves its tool behind.
    MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&tool.rect), 2);
    tool.lpszText = const_cast<wchar_t*>(text);
    return Add(tool, L"Failed to add TT, ec 0x%X");
}

bool CToolTipManager::AddTool(HWND child) {
    return AddWindowTool(child, LPSTR_TEXTCALLBACKW);
}

bool CToolTipManager::AddToolText(HWND child, const std::wstring& text) {
    if (text.empty()) {
        return AddTool(child);
    }
    // The cut text is a temporary that lives until AddWindowTool returns; a text of 100 characters
    // is passed on as its first 79.
    return AddWindowTool(child, text.substr(0, kMaxToolText).c_str());
}

bool CToolTipManager::AddToolRect(HWND window, UINT id, const RECT& rect, const std::wstring& text) {
    const std::wstring shown = text.substr(0, kMaxToolText);
    TOOLINFO tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = id;
    tool.rect = rect;
    tool.lpszText = const_cast<wchar_t*>(shown.c_str());
    return Add(tool, L"Failed to add TT#2, ec 0x%X");
}

void CToolTipManager::RemoveTools(HWND window) {
    if (!IsCreated()) {
        return;
    }
    // The count is read once, since it shrinks as tools go. With three tools, ids 3, 2 and 1 are
    // tried, so a tool is found only if its id lies within that range and it was added for this
    // window.
    for (int id = ToolCount(); id >= 1; --id) {
        TOOLINFO tool;
        tool.hwnd = window;
        tool.uId = static_cast<UINT_PTR>(id);
        SendMessage(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool CToolTipManager::Add(TOOLINFO& tool, const wchar_t* failure) {
    if (SendMessage(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return true;
    }
    Log(m_logger, 2, failure, GetLastError());
    return false;
}

int CToolTipManager::ToolCount() const {
    return IsCreated() ? static_cast<int>(SendMessage(m_tip, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}
