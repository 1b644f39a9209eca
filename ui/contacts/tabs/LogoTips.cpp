/*
 * Composes the tip text of a row's logo and keeps the tooltip tools that show it. Tools are
 * numbered from 1 without gaps, and Clear() relies on this to delete exactly what Add()
 * registered, so one list must be used between two clears. Without a tooltip window from Create(),
 * Add() registers nothing.
 */
#include "ui/contacts/tabs/LogoTips.h"

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CrosslinkInfo.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace contactsui {

std::wstring LogoTipText(const BUDDY_::CItem& item, const std::vector<std::shared_ptr<CrosslinkInfo>>& links) {
    std::wstring text;
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(&item);
    const auto* channel = dynamic_cast<const BUDDY_::CChannel*>(&item);
    if (const auto link = buddy ? buddy->GetCrosslink() : nullptr) {
        text = link->companyName;
    } else if (channel && channel->IsShared()) {
        for (const auto& link : links) {
            if (link && channel->IsSharedWith(link->id)) {
                // Links A and B give "A", then "A, B", and below "shared with A, B".
                text += (text.empty() ? L"" : L", ") + link->companyName;
            }
        }
        text = text.empty() ? text : L"shared with " + text;
    }
    return text.substr(0, kMaxTipText);
}

LogoTips::~LogoTips() {
    // The tooltip is owned by the tab's window and may already have been destroyed with it.
    if (m_tip && IsWindow(m_tip)) {
        DestroyWindow(m_tip);
    }
}

void LogoTips::Create(HWND owner) {
    m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           owner, 0, nullptr);
}

void LogoTips::Clear() {
    for (UINT_PTR id = 1; m_tip && id <= m_tools; ++id) {
        TOOLINFO tool;
        tool.hwnd = m_list;
        tool.uId = id;
        SendMessage(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    m_tools = 0;
}

void LogoTips::Add(HWND list, const RECT& zone, const std::wstring& text) {
    if (!m_tip) {
        return;
    }
    m_list = list;
    // lpszText wants a writable pointer, which the const text cannot give.
    std::wstring copy = text;
    TOOLINFO tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = list;
    tool.uId = ++m_tools;
    tool.rect = zone;
    tool.lpszText = copy.data();
    SendMessage(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace contactsui
