/*
 * Draws the three-part play button and keeps its image, texts and window text in step with its
 * state. LoadImage sets the strip's widths and row height, on which both drawing and hit-testing
 * rest. State changes only invalidate the window; the picture is made in OnDrawItem, which
 * composes background, sub-buttons and focus rectangle in m_buffer and copies it to the screen in
 * one go. The buffer lives on between paints until DropBuffer is called.
 */
#include "ui/kit/play/CPlayButton.h"

#include "foundation/CSection.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// The image's rows are chosen by adding 1 while playing and kPressedRow while pressed: 0 and 1 are
// the released looks, 2 and 3 the pressed ones.
constexpr int kRows = 4;
constexpr int kPressedRow = 2;
constexpr int kFocusInset = 2;
constexpr WORD kNormalImage = 301;
constexpr WORD kLargeImage = 386;
constexpr kit::PlayStripLayout kNormalWidths{{50, 92, 50}};
constexpr kit::PlayStripLayout kLargeWidths{{100, 184, 100}};

std::wstring TextOr(const std::shared_ptr<LNG::CSection>& section, const char* key, const wchar_t* fallback) {
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}

}  // namespace

CPlayButton::CPlayButton(IPlayButtonCallback* callback) : m_callback(callback), m_layout(kNormalWidths) {
    // Without a section each text takes its fallback, so none is empty even if the owner never
    // loads a language.
    LoadTexts(nullptr);
}

CPlayButton::~CPlayButton() = default;

int CPlayButton::SelectImage(bool large) {
    // The widths must belong to the image whose resource is answered, since the sub-buttons are
    // cut from it by these widths.
    m_layout.widths = (large ? kLargeWidths : kNormalWidths).widths;
    return large ? kLargeImage : kNormalImage;
}

void CPlayButton::LoadImage(bool large) {
    if (!m_hWnd || !GetParent(m_hWnd)) {
        return;
    }
    m_image.Clear();
    const WORD id = static_cast<WORD>(SelectImage(large));
    if (m_image.SetBitmap(LoadPngResource(id, CLR_NONE, false))) {
        // One frame is a full row of the image with all three sub-buttons side by side, and a
        // quarter of the image high.
        m_image.SetFrameWidth(m_image.GetBitmapWidth());
        m_image.SetFrameHeight(m_image.GetBitmapHeight() / kRows);
    }
    m_layout.rowHeight = m_image.GetFrameHeight();
    // A negative y hits no sub-button, so a remembered mouse position from the old layout cannot
    // show one as pressed.
    m_lastPoint = {-1, -1};
}

void CPlayButton::LoadTexts(const std::shared_ptr<LNG::CSection>& section) {
    m_playText = TextOr(section, "rol_play", L"Play");
    m_pauseText = TextOr(section, "rol_pause", L"Pause");
    m_previousText = TextOr(section, "rol_prev", L"Previous message");
    m_nextText = TextOr(section, "rol_next", L"Next message");
    UpdateWindowText();
}

// The window text tells a screen reader what Space would press. It follows the playing state too, so that the
// focused middle button is never announced as what it no longer does.
void CPlayButton::SetPlaying(bool playing) {
    if (playing == m_playing) {
        return;
    }
    m_playing = playing;
    UpdateWindowText();
    Repaint();
}

void CPlayButton::UpdateWindowText() {
    if (!m_hWnd) {
        return;
    }
    // With no sub-button focused yet, the text is that of the middle one.
    const std::wstring& text = m_focused == kPrevious ? m_previousText
                               : m_focused == kNext   ? m_nextText
                               : m_playing            ? m_pauseText
                                                      : m_playText;
    SetWindowText(m_hWnd, text.c_str());
}

int CPlayButton::HitTest(POINT point) const {
    RECT client{};
    if (m_hWnd) {
        GetClientRect(m_hWnd, &client);
    }
    return m_layout.HitTest(client.right, point);
}

void CPlayButton::Repaint(bool now) {
    if (!m_hWnd) {
        return;
    }
    InvalidateRect(m_hWnd, nullptr, false);
    if (now) {
        UpdateWindow(m_hWnd);
    }
}

void CPlayButton::DropBuffer() {
    m_buffer.Destroy();
}

bool CPlayButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (!m_hWnd || item.hwndItem != m_hWnd) {
        return false;
    }
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The buffer is made at the first paint and reused at its old size, so it has to be dropped
    // whenever the client size changes. If it can't be made, the message still counts as handled
    // and nothing is painted.
    if (!m_buffer.GetBitmap() && !m_buffer.SetSize(client.right, client.bottom)) {
        return true;
    }
    const HDC buffer = m_buffer.GetDC();
    const HWND parent = GetParent(m_hWnd);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(buffer), reinterpret_cast<LPARAM>(m_hWnd)));
    FillRect(buffer, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    const int origin = m_layout.Origin(client.right);
    DrawSubButtons(buffer, origin);
    DrawFocus(buffer, origin);
    BitBlt(item.hDC, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    return true;
}

// A sub-button shows pressed while the press that started on it is over it.
void CPlayButton::DrawSubButtons(HDC dc, int origin) {
    const int under = HitTest(m_lastPoint);
    for (int k = kPrevious; k <= kNext; ++k) {
        // A press on Play/Pause while playing, with the mouse still over it, gives row 2 + 1 = 3;
        // its neighbours stay in row 1.
        const int row = (m_pressed == k && under == k ? kPressedRow : 0) + (m_playing ? 1 : 0);
        const int start = m_layout.Start(k);
        m_image.DrawFrameEx(dc, row, origin + start, 0, m_layout.widths[k - 1], m_layout.rowHeight, 255, start, 0);
    }
}

// The focus rectangle marks the focused sub-button only when the focus came from the keyboard.
void CPlayButton::DrawFocus(HDC dc, int origin) {
    if (GetFocus() != m_hWnd || m_focusFromMouse || m_focused == kNone) {
        return;
    }
    // With the normal widths Play/Pause runs from 50 to 142 in the strip, so its rectangle runs
    // from 52 to 140.
    const RECT focus{origin + m_layout.Start(m_focused) + kFocusInset, kFocusInset,
                     origin + m_layout.Start(m_focused + 1) - kFocusInset, m_layout.rowHeight - kFocusInset};
    DrawFocusRect(dc, &focus);
}
