#include <algorithm>
#include <cwctype>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuData.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat {
namespace {

constexpr const wchar_t* kMenuClass = L"#32768";
constexpr LONG kSeparatorHeight = 9;
constexpr LONG kCheckMargin = 20;

void RegisterMenuClass() {
    static const bool registered = [] {
        WNDCLASS menuClass;
        menuClass.lpfnWndProc = DefWindowProc;
        menuClass.lpszClassName = kMenuClass;
        return RegisterClass(&menuClass);
    }();
    (void)registered;
}

bool IsSelectable(const detail::MenuItem& item) {
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// One run of the menu: its items laid out in the popup's client area, and what the user did.
class Tracking {
public:
    explicit Tracking(std::vector<detail::MenuItem> items) : m_items(std::move(items)) {
        const LOGFONT font = MessageFont();
        const LONG itemHeight = MeasureFont(font).tmHeight + 6;
        LONG top = 0;
        for (const auto& item : m_items) {
            const LONG height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight;
            m_width = std::max(m_width, MeasureText(font, item.text).cx + 3 * kCheckMargin);
            m_rects.push_back({0, top, 0, top + height});
            top += height;
        }
        for (auto& rect : m_rects) {
            rect.right = m_width;
        }
        m_height = top;
    }

    SIZE Size() const { return {m_width, m_height}; }
    bool Done() const { return m_done; }
    UINT_PTR Chosen() const { return m_chosen; }
    void Dismiss() { m_done = true; }

    // Handles the menu's own mouse and key messages; false for anything else.
    bool Handle(const MSG& msg, HWND popup, UINT flags) {
        switch (msg.message) {
            case WM_MOUSEMOVE:
                m_selected = msg.hwnd == popup ? HitTest(msg) : -1;
                return true;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                if (msg.hwnd != popup || HitTest(msg) < 0) {
                    m_done = true;  // a press outside the menu dismisses it
                }
                return true;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                if (msg.hwnd == popup && (msg.message == WM_LBUTTONUP || (flags & TPM_RIGHTBUTTON))) {
                    Choose(HitTest(msg));
                }
                return true;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                OnKey(msg);
                return true;
            case WM_CHAR:
            case WM_SYSCHAR:
                Choose(MnemonicItem(static_cast<wchar_t>(msg.wParam)));
                return true;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                return true;
            default:
                return false;
        }
    }

private:
    int HitTest(const MSG& msg) const {
        const POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        for (std::size_t i = 0; i < m_rects.size(); ++i) {
            const RECT& r = m_rects[i];
            if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void Choose(int index) {
        if (index >= 0 && IsSelectable(m_items[static_cast<std::size_t>(index)])) {
            m_chosen = m_items[static_cast<std::size_t>(index)].id;
            m_done = true;
        }
    }

    void OnKey(const MSG& msg) {
        switch (msg.wParam) {
            case VK_DOWN:
            case VK_UP:
                Move(msg.wParam == VK_DOWN ? 1 : -1);
                break;
            case VK_RETURN:
                Choose(m_selected);
                break;
            case VK_ESCAPE:
            case VK_MENU:
                m_done = true;
                break;
            default:
                TranslateMessage(&msg);
                break;
        }
    }

    // Moves the selection to the next item that is not a separator, wrapping around; greyed items are passed over.
    void Move(int step) {
        const int count = static_cast<int>(m_items.size());
        int at = m_selected < 0 ? (step > 0 ? -1 : count) : m_selected;
        for (int i = 0; i < count; ++i) {
            at = (at + step + count) % count;
            if (IsSelectable(m_items[static_cast<std::size_t>(at)])) {
                m_selected = at;
                return;
            }
        }
    }

    int MnemonicItem(wchar_t letter) const {
        const auto wanted = std::towlower(static_cast<wint_t>(letter));
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const std::wstring& text = m_items[i].text;
            const auto at = text.find(L'&');
            if (at != std::wstring::npos && at + 1 < text.size() &&
                std::towlower(static_cast<wint_t>(text[at + 1])) == wanted) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<detail::MenuItem> m_items;
    std::vector<RECT> m_rects;
    LONG m_width = 0;
    LONG m_height = 0;
    int m_selected = -1;
    UINT_PTR m_chosen = 0;
    bool m_done = false;
};

void RunMenuLoop(Tracking& tracking, HWND popup, HWND owner, UINT flags) {
    bool idleTold = false;
    while (!tracking.Done() && IsWindow(popup) && (!owner || IsWindow(owner))) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!idleTold && owner) {
                idleTold = true;
                SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(popup));
                continue;
            }
            WaitMessage();
            continue;
        }
        idleTold = false;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            tracking.Dismiss();
        } else if (!tracking.Handle(msg, popup, flags)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

}  // namespace

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    auto items = detail::MenuItems(menu);
    if (!items || items->empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    RegisterMenuClass();
    Tracking tracking(std::move(*items));
    RECT rect{x, y, x + tracking.Size().cx, y + tracking.Size().cy};
    AdjustWindowRectEx(&rect, WS_POPUP | WS_BORDER, false, 0);
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, L"", WS_POPUP | WS_BORDER, x, y,
                                rect.right - rect.left, rect.bottom - rect.top, owner, 0, nullptr);
    if (!popup) {
        return 0;
    }
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    RunMenuLoop(tracking, popup, owner, flags);
    if (GetCapture() == popup) {
        ReleaseCapture();
    }
    if (IsWindow(popup)) {
        DestroyWindow(popup);
    }
    const auto chosen = tracking.Chosen();
    if (flags & TPM_RETURNCMD) {
        return static_cast<int>(chosen);
    }
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) {
        PostMessage(owner, WM_COMMAND, chosen, 0);
    }
    return chosen != 0;
}

}  // namespace plat
