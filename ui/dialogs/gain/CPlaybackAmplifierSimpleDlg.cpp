/*
 * Runs a contact's gain slider and a test playback beside it. The constructor fills a queue of
 * stored messages; OnInitDialog lays out the controls and asks the history for the first one, and
 * OnTestLoaded goes through the answers until one has audio, whereupon UM_TEST_READY enables the
 * Test button. From then on m_playing decides whether a press starts or stops the playback, and
 * m_testRun tells a late end from the current one. Slider moves write to the contact list
 * directly, so closing with OK has nothing left to store. WM_DESTROY cuts off the loader, the
 * forwarder and the playback.
 */
#include "ui/dialogs/gain/CPlaybackAmplifierSimpleDlg.h"

#include <utility>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/TextEdit.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/dialogs/gain/GainTestCandidates.h"
#include "ui/dialogs/gain/GainTestLoader.h"
#include "ui/dialogs/gain/PlaybackGainLayout.h"
#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/kit/dialogs/SizingLimits.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/thread/PlayEndForwarder.h"

using namespace plat;
namespace gain = dialogs::playback_gain;

namespace {

// The history's search is capped, as a contact's whole history may be long.
constexpr std::size_t kSearchLimit = 1000;

}  // namespace

CPlaybackAmplifierSimpleDlg::CPlaybackAmplifierSimpleDlg(CClient* client, kit::UiThread& ui,
                                                         std::shared_ptr<BUDDY_::CItem> contact)
    : m_client(client), m_ui(ui), m_contact(std::move(contact)) {
    // Without a client, a history manager or a contact the queue stays empty: the gain part does
    // not depend on it, only the Test button stays disabled.
    const auto history = m_client ? m_client->GetHistoryManager() : nullptr;
    if (history && m_contact) {
        HistoryItemList found;
        history->Search(m_contact->GetName(), 0, found, kSearchLimit);
        m_candidates = dialogs::GainTestCandidates(found, m_contact->GetName());
    }
}

CPlaybackAmplifierSimpleDlg::~CPlaybackAmplifierSimpleDlg() = default;

INT_PTR CPlaybackAmplifierSimpleDlg::Run(HWND parent) {
    // A parent that is no window any more is replaced by none, so the dialog still opens, but
    // without an owner.
    return m_template.IsValid() && m_contact
               ? DoModalIndirect(m_template.Get(), plat::IsWindow(parent) ? parent : nullptr)
               : -1;
}

bool CPlaybackAmplifierSimpleDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                       LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CPlaybackAmplifierSimpleDlg>;
    // Built once and shared by every instance, as it holds member pointers only; the object comes
    // in with each Process call.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CPlaybackAmplifierSimpleDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CPlaybackAmplifierSimpleDlg::OnDestroy),
        Map::OnMessage(WM_HSCROLL, &CPlaybackAmplifierSimpleDlg::OnHScroll),
        Map::OnMessage(UM_TEST_READY, &CPlaybackAmplifierSimpleDlg::OnTestReady),
        Map::OnMessage(WM_SIZING, &CPlaybackAmplifierSimpleDlg::OnSizing),
        Map::OnMessage(WM_SIZE, &CPlaybackAmplifierSimpleDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CPlaybackAmplifierSimpleDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CPlaybackAmplifierSimpleDlg::OnEraseBackground),
        Map::OnCommand(kTest, &CPlaybackAmplifierSimpleDlg::OnTest),
        Map::OnCommand(IDOK, &CPlaybackAmplifierSimpleDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CPlaybackAmplifierSimpleDlg::OnCancel),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// Hidden while it is measured and laid out; shown once in its final size.
LRESULT CPlaybackAmplifierSimpleDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ShowWindow(SW_HIDE);
    m_loader = std::make_shared<dialogs::GainTestLoader>(
        m_ui, m_hWnd, [self = weak_from_this()](const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) {
            if (const auto dialog = self.lock()) {
                dialog->OnTestLoaded(message, failed);
            }
        });
    // Asked for early, as the answer comes later. Even a quick one cannot enable Test before the
    // line below disables it, because OnTestLoaded only posts UM_TEST_READY and a posted message
    // waits until this handler has returned.
    LoadNextCandidate();
    const HWND slider = GetDlgItem(kSlider);
    // Both limits travel as 16-bit words of one parameter: -20 goes as 0xFFEC, which the trackbar
    // reads back as signed. The 1 asks for a redraw.
    plat::SendMessage(slider, TBM_SETRANGE, 1, MAKELPARAM(gain::kMinimumGain, gain::kMaximumGain));
    plat::SendMessage(slider, TBM_SETTICFREQ, gain::kTickFrequency, 0);
    // The texts must be in place before PlaceControls, which measures the caption and the value as
    // they stand in their labels.
    SetTexts();
    // Measured at its widest.
    SetDlgItemText(kValue, gain::ValueText(gain::kMaximumGain));
    PlaceControls();
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    // Kept for OnCancel, and 0 without a contact list. Setting the slider by message sends no
    // WM_HSCROLL, so opening the dialog stores nothing and the label needs its own ShowGain.
    m_openingGain = list ? list->GetAmplification(m_contact->GetName()) : 0;
    plat::SendMessage(slider, TBM_SETPOS, 1, m_openingGain);
    ShowGain(m_openingGain);
    // Follows PlaceControls, so that the anchors apply to later changes of the size and not to the
    // one made there.
    AnchorControls();
    kit::CopyWindowIcons(m_hWnd, plat::GetParent(m_hWnd));
    plat::EnableWindow(GetDlgItem(kTest), false);
    ShowWindow(SW_SHOW);
    return 1;
}

// However the dialog ends, nothing of the test outlives it: answers still on their way are dropped, the end of a
// playback is no longer forwarded and a test still playing stops.
LRESULT CPlaybackAmplifierSimpleDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    // Left unhandled so that the processing behind this map still gets the message.
    handled = false;
    if (m_loader) {
        m_loader->Close();
    }
    // Not left to StopTest alone: after a test that ended by itself m_playing is false while its
    // forwarder is still enabled.
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    if (m_playing) {
        StopTest();
    }
    return 0;
}

void CPlaybackAmplifierSimpleDlg::SetTexts() {
    // For a contact displayed as "Ann" the fallback gives "Adjust volume for Ann".
    SetWindowText(
        ReplaceAll(Text("adjust_volume", "title", L"Adjust volume for $s"), L"$s", m_contact->GetDisplayName()));
    SetDlgItemText(kCaption, Text("adjust_volume", "caption", L"Adjust volume"));
    const dialogs::SectionTexts buttons(m_client, "buttons");
    for (const auto& [id, key] : {std::pair{IDOK, "ok"}, std::pair{IDCANCEL, "cancel"}}) {
        // A missing translation leaves the button with the text of the template.
        if (const std::wstring text = buttons(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
    m_testText = Text("buttons", "test", L"Test");
    m_stopText = Text("buttons", "stop", L"Stop");
    SetDlgItemText(kTest, m_testText);
}

std::wstring CPlaybackAmplifierSimpleDlg::Text(const char* section, const char* key, const wchar_t* fallback) const {
    const std::wstring text = dialogs::SectionTexts(m_client, section)(key);
    return text.empty() ? fallback : text;
}

namespace {

SIZE ClientSize(HWND control) {
    RECT client{};
    plat::GetClientRect(control, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The label's text on one line in its own font.
int TextWidth(const CWindow& label) {
    SIZE extent{0, 0};
    if (const HDC dc = plat::GetDC(label)) {
        // A fresh DC holds the system font, so the label's own must be selected for the width to
        // match what is drawn. The old font goes back before the DC is released. Without a DC the
        // width is 0.
        const HFONT old = plat::SelectObject(dc, label.GetFont());
        plat::GetTextExtentPoint32(dc, label.GetWindowText(), &extent);
        plat::SelectObject(dc, old);
        plat::ReleaseDC(label, dc);
    }
    return extent.cx;
}

}  // namespace

void CPlaybackAmplifierSimpleDlg::PlaceControls() {
    gain::Measures measures;
    measures.button = ClientSize(GetDlgItem(IDOK));
    measures.trackbar = ClientSize(GetDlgItem(kSlider));
    measures.captionWidth = TextWidth(GetDlgItem(kCaption));
    measures.valueWidth = TextWidth(GetDlgItem(kValue));
    const gain::Layout layout = gain::ComputeLayout(measures);
    m_minimumWidth = layout.minimumWidth;
    RECT window{0, 0, layout.client.cx, layout.client.cy};
    // The layout gives the client size, SetWindowPos takes the outer one. With borders of 8 and a
    // caption of 31 pixels, a client of 300 x 120 becomes the rectangle -8, -31, 308, 128, hence a
    // window of 316 x 159.
    plat::AdjustWindowRectEx(&window, GetStyle(), false, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The casts give all pairs the same type, without which the braced list would not compile.
    for (const auto& [id, rect] :
         {std::pair{kCaption, layout.caption}, std::pair{kValue, layout.value}, std::pair{kSlider, layout.trackbar},
          std::pair{kTest, layout.test}, std::pair{static_cast<int>(IDOK), layout.ok},
          std::pair{static_cast<int>(IDCANCEL), layout.cancel}}) {
        GetDlgItem(id).MoveWindow(rect);
    }
}

// The buttons keep to the right, the trackbar takes the width gained or lost, the labels keep to the left.
void CPlaybackAmplifierSimpleDlg::AnchorControls() {
    using P = CControlPositioner;
    m_positioner.Attach(m_hWnd);
    for (const int id : {kCaption, kValue}) {
        m_positioner.SetHorizontalAnchor(GetDlgItem(id), P::kFollowNear, P::kFollowNear);
    }
    m_positioner.SetHorizontalAnchor(GetDlgItem(kSlider), P::kFollowNear, P::kFollowFar);
    for (const int id : {kTest, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)}) {
        m_positioner.SetHorizontalAnchor(GetDlgItem(id), P::kFollowFar, P::kFollowFar);
    }
}

void CPlaybackAmplifierSimpleDlg::ShowGain(int gain) {
    SetDlgItemText(kValue, gain::ValueText(gain));
}

void CPlaybackAmplifierSimpleDlg::StoreGain(int gain) {
    if (const auto list = m_client ? m_client->GetBuddyList() : nullptr) {
        list->SetAmplification(m_contact->GetName(), gain);
    }
}

// The position is the gain at once, so that a message playing meanwhile changes loudness.
LRESULT CPlaybackAmplifierSimpleDlg::OnHScroll(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // WM_HSCROLL carries the handle of the control it comes from; one from elsewhere is passed on.
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kSlider)) {
        handled = false;
        return 0;
    }
    // Asked of the trackbar, since wParam holds a position only while the thumb is dragged, not
    // for keys or clicks on the channel.
    const int gain = static_cast<int>(plat::SendMessage(GetDlgItem(kSlider), TBM_GETPOS, 0, 0));
    ShowGain(gain);
    StoreGain(gain);
    return 0;
}

// The height stays and the window never becomes narrower than its least width.
LRESULT CPlaybackAmplifierSimpleDlg::OnSizing(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // The window still has its old size during WM_SIZING; the proposed rectangle in lParam is
    // corrected in place against it.
    RECT window;
    GetWindowRect(&window);
    kit::KeepHeightAndMinimumWidth(*reinterpret_cast<RECT*>(lParam), window, m_minimumWidth, static_cast<UINT>(wParam));
    return 1;
}

LRESULT CPlaybackAmplifierSimpleDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    // The buffer follows the client size, as OnPaint fills the whole client area from it.
    m_backBuffer.Resize(client.right - client.left, client.bottom - client.top);
    return 0;
}

LRESULT CPlaybackAmplifierSimpleDlg::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(m_hWnd, &paint)) {
        // The dialog's own background brush is asked for, with the system's button face as the
        // substitute. OnEraseBackground erases nothing, so the background is drawn here alone, in
        // one copy and without flicker.
        auto brush = reinterpret_cast<HBRUSH>(
            plat::SendMessage(m_hWnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
        m_backBuffer.Paint(dc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

// One candidate at a time: the history answers on its worker, and a failure or a message without stored audio
// moves on to the next.
void CPlaybackAmplifierSimpleDlg::LoadNextCandidate() {
    const auto history = m_client ? m_client->GetHistoryManager() : nullptr;
    if (m_candidates.empty() || !history) {
        return;
    }
    const auto item = m_candidates.front();
    // Taken out before the request, so that a failed answer leads to the next message and not to
    // the same one again. Once the queue is empty the search ends.
    m_candidates.pop_front();
    history->QueueRequest(item, m_loader);
}

void CPlaybackAmplifierSimpleDlg::OnTestLoaded(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) {
    // The cast gives null for a null message as well as for one of another type, and both count as
    // a failure.
    auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
    if (failed || !replay || !replay->HasStoredPackets()) {
        LoadNextCandidate();
        return;
    }
    m_test = std::move(replay);
    PostMessage(UM_TEST_READY);
}

LRESULT CPlaybackAmplifierSimpleDlg::OnTestReady(UINT, WPARAM, LPARAM, bool&) {
    ShowTestButton(false);
    plat::EnableWindow(GetDlgItem(kTest), true);
    return 0;
}

LRESULT CPlaybackAmplifierSimpleDlg::OnTest(WORD, WORD, HWND, bool&) {
    if (m_playing) {
        StopTest();
    } else {
        StartTest();
    }
    return 0;
}

// A forwarder per test, the one before cut off; an unread message tried here no longer counts as waiting.
void CPlaybackAmplifierSimpleDlg::StartTest() {
    if (!m_test) {
        return;
    }
    m_playing = true;
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    // Each forwarder carries its own run number: the first test gets 1, the second 2.
    m_forwarder = kit::MakePlayEndForwarder(m_ui, m_hWnd, [self = weak_from_this(), run = ++m_testRun] {
        if (const auto dialog = self.lock()) {
            dialog->OnTestEnded(run);
        }
    });
    const auto item = m_test->GetPlayedItem();
    const auto list = m_client->GetBuddyList();
    if (item && !item->IsRead() && list) {
        list->RemoveHistoryMessageRef(m_contact, item->GetHistoryId());
    }
    // The end notification and the rewind come before the playback starts, so that a very short
    // message cannot end unnoticed and a second test begins at the start again.
    m_test->SetEndNotify(m_forwarder);
    m_test->Rewind();
    m_client->PlayStoredMessage(m_test);
    ShowTestButton(true);
}

void CPlaybackAmplifierSimpleDlg::StopTest() {
    // Cut off first, so that an end reported because of the stop is not forwarded as a natural
    // one.
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    m_client->StopHistoryMessage(m_test);
    m_playing = false;
    ShowTestButton(false);
}

void CPlaybackAmplifierSimpleDlg::OnTestEnded(int run) {
    // If test 1 was stopped and test 2 plays, a late end of test 1 arrives with 1 against
    // m_testRun 2 and leaves the button on Stop. The check of m_playing covers a stop with no new
    // test after it.
    if (run == m_testRun && m_playing) {
        m_playing = false;
        ShowTestButton(false);
    }
}

void CPlaybackAmplifierSimpleDlg::ShowTestButton(bool playing) {
    SetDlgItemText(kTest, playing ? m_stopText : m_testText);
}

LRESULT CPlaybackAmplifierSimpleDlg::OnOk(WORD, WORD, HWND, bool&) {
    EndDialog(IDOK);
    return 0;
}

// The window's close command comes here too.
LRESULT CPlaybackAmplifierSimpleDlg::OnCancel(WORD, WORD, HWND, bool&) {
    // The slider has already overwritten the stored gain: opened at 5 and moved to 12, the list
    // holds 12 until this puts 5 back. A test still playing is ended by OnDestroy.
    StoreGain(m_openingGain);
    EndDialog(IDCANCEL);
    return 0;
}
