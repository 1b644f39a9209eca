#pragma once

#include <initializer_list>
#include <variant>
#include <vector>

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/ui/Messages.h"

namespace plat {

// Notifications a parent reflects back to the control that sent them arrive at the control as OCM_BASE plus the
// original message, so that a control class can handle its own WM_DRAWITEM or WM_NOTIFY.
constexpr UINT OCM_BASE = WM_USER + 0x1C00;
constexpr UINT OCM_COMMAND = OCM_BASE + WM_COMMAND;
constexpr UINT OCM_NOTIFY = OCM_BASE + WM_NOTIFY;
constexpr UINT OCM_DRAWITEM = OCM_BASE + WM_DRAWITEM;
constexpr UINT OCM_MEASUREITEM = OCM_BASE + WM_MEASUREITEM;
constexpr UINT OCM_HSCROLL = OCM_BASE + WM_HSCROLL;
constexpr UINT OCM_VSCROLL = OCM_BASE + WM_VSCROLL;
constexpr UINT OCM_CTLCOLORBTN = OCM_BASE + WM_CTLCOLORBTN;
constexpr UINT OCM_CTLCOLOREDIT = OCM_BASE + WM_CTLCOLOREDIT;
constexpr UINT OCM_CTLCOLORSTATIC = OCM_BASE + WM_CTLCOLORSTATIC;

// Anything that answers messages through a message map: a window class, or an object a window's map chains to.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // True when the map handled the message, its answer then in `result`. `mapId` picks an alternate map (0 is the
    // main one), as the windows a class subclasses for itself use.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) = 0;
};

// Sends a control's notification (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, the scroll and colour
// messages) back to the control as OCM_BASE plus the message; false for other messages and for notifications
// from no window.
bool ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The message map of a window class T, as a table: entries are tried in order, and the first whose handler leaves
// `handled` set (it is set before each call) answers the message. Entries after AlternateMap(n) form map n.
//
//   static const plat::MessageMap<CMyDialog> map = {
//       Map::OnMessage(WM_INITDIALOG, &CMyDialog::OnInitDialog),
//       Map::OnCommand(IDOK, &CMyDialog::OnOk),
//       Map::OnNotify(kList, LVN_ITEMCHANGED, &CMyDialog::OnItemChanged),
//       Map::Chain<CBaseDialog>(),
//   };
template <class T>
class MessageMap {
public:
    using MessageHandler = LRESULT (T::*)(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    using CommandHandler = LRESULT (T::*)(WORD code, WORD id, HWND control, bool& handled);
    using NotifyHandler = LRESULT (T::*)(int id, NMHDR* header, bool& handled);
    using Chained = bool (*)(T& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                             DWORD mapId);
    struct Reflection {};
    struct Alternate {
        DWORD mapId;
    };

    // Ids and codes of one entry; an absent code matches every code.
    struct Entry {
        UINT first = 0;
        UINT last = 0;
        UINT code = 0;
        bool anyCode = true;
        std::variant<MessageHandler, CommandHandler, NotifyHandler, Chained, Reflection, Alternate> action;
    };

    MessageMap(std::initializer_list<Entry> entries) : m_entries(entries) {}

    static Entry OnMessage(UINT message, MessageHandler handler) { return {message, message, 0, true, handler}; }
    static Entry OnMessageRange(UINT first, UINT last, MessageHandler handler) {
        return {first, last, 0, true, handler};
    }
    static Entry OnCommand(WORD id, CommandHandler handler) { return {id, id, 0, true, handler}; }
    static Entry OnCommand(WORD id, WORD code, CommandHandler handler) { return {id, id, code, false, handler}; }
    static Entry OnCommandCode(WORD code, CommandHandler handler) { return {0, 0xFFFF, code, false, handler}; }
    static Entry OnCommandRange(WORD first, WORD last, CommandHandler handler) {
        return {first, last, 0, true, handler};
    }
    static Entry OnCommandRange(WORD first, WORD last, WORD code, CommandHandler handler) {
        return {first, last, code, false, handler};
    }
    static Entry OnNotify(int id, UINT code, NotifyHandler handler) {
        return {static_cast<UINT>(id), static_cast<UINT>(id), code, false, handler};
    }
    static Entry OnNotifyId(int id, NotifyHandler handler) {
        return {static_cast<UINT>(id), static_cast<UINT>(id), 0, true, handler};
    }
    static Entry OnNotifyCode(UINT code, NotifyHandler handler) { return {0, ~0u, code, false, handler}; }
    static Entry OnNotifyRange(int first, int last, NotifyHandler handler) {
        return {static_cast<UINT>(first), static_cast<UINT>(last), 0, true, handler};
    }
    static Entry OnNotifyRange(int first, int last, UINT code, NotifyHandler handler) {
        return {static_cast<UINT>(first), static_cast<UINT>(last), code, false, handler};
    }
    // Hands what the entries before it left to the map of T's base class B.
    template <class B>
    static Entry Chain() {
        return {
            0, 0, 0, true,
            Chained{[](T& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
                return self.B::ProcessWindowMessage(hwnd, message, wParam, lParam, result, mapId);
            }}};
    }
    // Hands what the entries before it left to the map of a member object (a CMessageMap), in its main map.
    template <auto Member>
    static Entry ChainMember() {
        return {0, 0, 0, true,
                Chained{[](T& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD) {
                    return (self.*Member).ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
                }}};
    }
    // Reflects the controls' notifications to them (ReflectNotification).
    static Entry ReflectNotifications() { return {0, 0, 0, true, Reflection{}}; }
    static Entry AlternateMap(DWORD mapId) { return {0, 0, 0, true, Alternate{mapId}}; }

    bool Process(T& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) const {
        DWORD section = 0;
        for (const Entry& entry : m_entries) {
            if (const auto* alternate = std::get_if<Alternate>(&entry.action)) {
                section = alternate->mapId;
            } else if (section == mapId && Answers(entry, self, hwnd, message, wParam, lParam, result, mapId)) {
                return true;
            }
        }
        return false;
    }

private:
    bool Matches(const Entry& entry, UINT value, UINT code) const {
        return value >= entry.first && value <= entry.last && (entry.anyCode || code == entry.code);
    }

    bool Answers(const Entry& entry, T& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                 DWORD mapId) const {
        bool handled = true;
        if (const auto* handler = std::get_if<MessageHandler>(&entry.action)) {
            if (!Matches(entry, message, 0)) {
                return false;
            }
            result = (self.**handler)(message, wParam, lParam, handled);
        } else if (const auto* command = std::get_if<CommandHandler>(&entry.action)) {
            if (message != WM_COMMAND || !Matches(entry, LOWORD(wParam), HIWORD(wParam))) {
                return false;
            }
            result = (self.**command)(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), handled);
        } else if (const auto* notify = std::get_if<NotifyHandler>(&entry.action)) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (message != WM_NOTIFY || !header || !Matches(entry, static_cast<UINT>(header->idFrom), header->code)) {
                return false;
            }
            result = (self.**notify)(static_cast<int>(header->idFrom), header, handled);
        } else if (const auto* chained = std::get_if<Chained>(&entry.action)) {
            return (*chained)(self, hwnd, message, wParam, lParam, result, mapId);
        } else {
            return ReflectNotification(hwnd, message, wParam, lParam, result);
        }
        return handled;
    }

    std::vector<Entry> m_entries;
};

}  // namespace plat
