/*
 * Exercises the chat window from outside: its sizing and stored layout, the state of its buttons,
 * sending, closing, zoom, calls from the page, tooltips and looks. A typical test adds a contact,
 * calls Open, drives the window through m_ui with clicks, keys or raw messages, and then checks
 * the recording client, the settings or the dialog's getters. Replacement callbacks and stored
 * layouts are in place before the Open that should use them. Window calls are wrapped in OnUi,
 * which hands their results back to the test body for the checks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "platform/webview/FileDialog.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/ui/conversation/TextingDialogFixture.h"

namespace {

using namespace plat;

// GoogleTest makes a new object for each test, so the settings, the contact list and the recorded
// calls start afresh and no test depends on another's order.
class TextingDialogTest : public ::testing::Test, protected conversation_test::TextingDialogFixture {
protected:
    std::wstring Draft() { return m_ui.Text(m_dialog->GetInputBox()); }
    void TypeDraft(const std::wstring& text) {
        // Type names no window, so the input box needs the focus first. The old text is cleared as
        // well, because typing would otherwise add to a draft left from an earlier round.
        m_ui.Focus(m_dialog->GetInputBox());
        m_ui.OnUi([&] { SetWindowText(m_dialog->GetInputBox(), L""); });
        m_ui.Type(text);
    }
    bool IsShown() {
        return m_ui.OnUi([&] { return IsWindowVisible(m_window); });
    }
};

// Narrower than 300 pixels, the dragged edge stops there: the left one for the left edges, else the right one.
TEST_F(TextingDialogTest, SizingKeepsThreeHundredPixelsFromTheDraggedEdge) {
    Open();
    struct Case {
        UINT edge;
        RECT expected;
    };
    // The asked rectangle is 100 pixels wide, from 100 to 200. Dragging a left edge keeps the
    // right side at 200, so the left becomes 200 - 300 = -100; the other edges keep the left side
    // at 100, so the right becomes 100 + 300 = 400. The top and bottom stay as asked.
    const Case cases[] = {
        {WMSZ_LEFT, {-100, 10, 200, 300}},       {WMSZ_TOPLEFT, {-100, 10, 200, 300}},
        {WMSZ_BOTTOMLEFT, {-100, 10, 200, 300}}, {WMSZ_RIGHT, {100, 10, 400, 300}},
        {WMSZ_TOPRIGHT, {100, 10, 400, 300}},    {WMSZ_BOTTOMRIGHT, {100, 10, 400, 300}},
        {WMSZ_TOP, {100, 10, 400, 300}},         {WMSZ_BOTTOM, {100, 10, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        RECT asked{100, 10, 200, 300};
        // WM_SIZING carries a pointer to the proposed rectangle, which the window corrects in
        // place; that is why asked is read again after the call.
        m_ui.Send(m_window, 0, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&asked));
        EXPECT_EQ(asked.left, c.expected.left);
        EXPECT_EQ(asked.right, c.expected.right);
        EXPECT_EQ(asked.top, c.expected.top);
        EXPECT_EQ(asked.bottom, c.expected.bottom);
    }
    // At 400 pixels the rectangle is already wide enough, so its dragged edge must stay where it
    // was asked.
    RECT wide{100, 10, 500, 300};
    m_ui.Send(m_window, 0, WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&wide));
    EXPECT_EQ(wide.left, 100);
}

// The bottom row's top R lies the Image button's height and 2 pixels above the client's bottom; the splitter runs
// from the list button's height H down to 2 pixels above it, its bar 100 pixels above its bottom.
TEST_F(TextingDialogTest, WithoutAStoredLayoutTheSplitterStandsAHundredPixelsAboveTheBottomRow) {
    Open();
    const RECT client = m_ui.OnUi([&] {
        RECT rect{};
        GetClientRect(m_window, &rect);
        return rect;
    });
    const RECT list = RectInDialog(m_ui.Item(m_window, CTextingDialog::kConversationList));
    const RECT image = RectInDialog(m_ui.Item(m_window, CTextingDialog::kImage));
    const int rowTop = client.bottom - (image.bottom - image.top) - 2;
    EXPECT_EQ(image.top, rowTop);
    EXPECT_EQ(list.right, client.right - 2);
    EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetSplitterPos(); }), rowTop - (list.bottom - list.top) - 100);
    const RECT send = RectInDialog(m_ui.Item(m_window, CTextingDialog::kSend));
    const RECT alert = RectInDialog(m_ui.Item(m_window, CTextingDialog::kAlert));
    // The row is checked from right to left: Send ends 2 pixels before the client's edge, and
    // Alert and Image each end 2 pixels before the button to their right.
    EXPECT_EQ(send.right, client.right - 2);
    EXPECT_EQ(alert.right, send.left - 2);
    EXPECT_EQ(image.right, alert.left - 2);
    EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetZoom(); }), 100);
}

TEST_F(TextingDialogTest, AStoredLayoutReopensTheWindowAtItsSizeCentredWithItsSplitter) {
    const HWND first = Open();
    // The default position serves as the reference for the centre, so the test needs no knowledge
    // of the screen's size.
    const RECT placed = WindowRect(first);
    m_ui.OnUi([&] { m_dialog.reset(); });
    // Written after the first dialog is gone, so that a layout stored by a closing window cannot
    // replace these numbers before the second Open reads them.
    m_settings->SetConversationLayout(640, 480, 150, 130);
    Open();
    const RECT window = WindowRect(m_window);
    EXPECT_EQ(window.right - window.left, 640);
    EXPECT_EQ(window.bottom - window.top, 480);
    // Halving the sums in whole pixels can drop half a pixel, and the two windows may differ in
    // odd or even size, hence the tolerance of 1.
    EXPECT_NEAR((window.left + window.right) / 2, (placed.left + placed.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (placed.top + placed.bottom) / 2, 1);
    EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetSplitterPos(); }), 150);
    EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetZoom(); }), 130);
}

TEST_F(TextingDialogTest, TheButtonsFollowWhatTheContactCanReceive) {
    struct Case {
        const char* name;
        std::uint32_t features;
        int imagePermission;
        bool textsAllowed;
        bool imagesRestricted;
        bool send, alert, image, box;
    };
    // Each later row changes one input of the first. Both ways of losing texts turn off Send
    // alone, and both ways of losing images turn off Image alone. Alert stays enabled throughout,
    // which is enough to keep the input box enabled even where Send is not.
    const Case cases[] = {
        {"everything", kTextFeature, 2, true, false, true, true, true, true},
        {"no texts", 0, 2, true, false, false, true, true, true},
        {"texts not allowed", kTextFeature, 2, false, false, false, true, true, true},
        {"images restricted", kTextFeature, 2, true, true, true, true, false, true},
        {"no images", kTextFeature, 0, true, false, true, true, false, true},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bob = Contact(Utf8ToWide(c.name));
        bob->SetFeatures(c.features);
        bob->SetImagePermission(c.imagePermission);
        m_settings->SetAllowTextMessage(c.textsAllowed);
        m_settings->SetImagesRestricted(c.imagesRestricted);
        // One window serves all the rows, so opening the next contact must also turn on again what
        // the previous one had turned off. The contact and the settings are changed first, because
        // the checks are about the state after opening.
        m_ui.OnUi([&] { m_dialog->OpenConversation(bob, true); });
        EXPECT_EQ(m_ui.IsEnabled(m_window, CTextingDialog::kSend), c.send);
        EXPECT_EQ(m_ui.IsEnabled(m_window, CTextingDialog::kAlert), c.alert);
        EXPECT_EQ(m_ui.IsEnabled(m_window, CTextingDialog::kImage), c.image);
        EXPECT_EQ(m_ui.OnUi([&] { return IsWindowEnabled(m_dialog->GetInputBox()); }), c.box);
        m_list->RemoveItem(*bob);
    }
}

// An offline contact can receive neither texts nor alerts: the input box goes too.
TEST_F(TextingDialogTest, AContactThatCanReceiveNothingDisablesTheInputBox) {
    auto bob = Contact(L"bob");
    // The text feature and image permission stay as Contact set them, so the status alone accounts
    // for the disabled controls.
    bob->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOffline});
    Open(bob);
    EXPECT_FALSE(m_ui.IsEnabled(m_window, CTextingDialog::kSend));
    EXPECT_FALSE(m_ui.IsEnabled(m_window, CTextingDialog::kAlert));
    EXPECT_FALSE(m_ui.OnUi([&] { return IsWindowEnabled(m_dialog->GetInputBox()); }));
}

TEST_F(TextingDialogTest, SendHandsTheDraftOverAndEmptiesIt) {
    auto bob = Contact(L"bob");
    Open(bob);
    // With nothing typed yet, Send must not reach the client at all.
    m_ui.Click(m_window, CTextingDialog::kSend);
    EXPECT_EQ(m_client.Calls<&CClient::SendTextMessage>(), 0u);
    TypeDraft(L"hello bob");
    m_ui.Click(m_window, CTextingDialog::kSend);
    ASSERT_EQ(m_client.Calls<&CClient::SendTextMessage>(), 1u);
    const auto [item, text, extra] = m_client.LastArgs<&CClient::SendTextMessage>();
    EXPECT_EQ(item, bob);
    EXPECT_EQ(text, L"hello bob");
    EXPECT_EQ(extra, "");
    EXPECT_EQ(Draft(), L"");
    // The first send emptied the box, so another click finds no draft and the count stays at 1;
    // the same message cannot go out twice by a double click.
    m_ui.Click(m_window, CTextingDialog::kSend);
    EXPECT_EQ(m_client.Calls<&CClient::SendTextMessage>(), 1u);
}

TEST_F(TextingDialogTest, AlertSendsTheDraftAlsoWhenItIsEmpty) {
    auto bob = Contact(L"bob");
    Open(bob);
    // An alert needs no text, unlike a message from Send. The empty round goes second, so a text
    // left over from the first would show up in its arguments.
    for (const std::wstring draft : {L"call me", L""}) {
        TypeDraft(draft);
        m_ui.Click(m_window, CTextingDialog::kAlert);
        const auto [item, text, extra, ask] = m_client.LastArgs<&CClient::SendCallAlert>();
        EXPECT_EQ(item, bob);
        EXPECT_EQ(text, draft);
        EXPECT_EQ(extra, "");
        EXPECT_FALSE(ask);
        EXPECT_EQ(Draft(), L"");
    }
    // LastArgs shows only the latest call, so the total confirms that each click made exactly one.
    EXPECT_EQ(m_client.Calls<&CClient::SendCallAlert>(), 2u);
}

TEST_F(TextingDialogTest, ImageSharesTheChosenFileAndACancelledDialogNothing) {
    auto bob = Contact(L"bob");
    Open(bob);
    std::optional<FileDialogRequest> asked;
    std::optional<std::wstring> answer = L"/home/alice/cat.png";
    // While this object lives it answers the file dialog in place of a user. It captures answer by
    // reference, so changing that variable later changes the next reply.
    const ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
        asked = request;
        return answer;
    });
    m_ui.Click(m_window, CTextingDialog::kImage);
    // Stops here if no dialog was requested, since the following lines dereference the optional.
    ASSERT_TRUE(asked);
    EXPECT_FALSE(asked->save);
    EXPECT_EQ(asked->title, L"Select image to share");
    EXPECT_EQ(asked->defaultExtension, L"jpg");
    const std::vector<std::pair<std::wstring, std::wstring>> filters{
        {L"Image files", L"*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff"}, {L"All files", L"*.*"}};
    EXPECT_EQ(asked->filters, filters);
    ASSERT_EQ(m_client.Calls<&CClient::SendImage>(), 1u);
    const auto [recipients, path] = m_client.LastArgs<&CClient::SendImage>();
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients[0], bob);
    EXPECT_EQ(path, L"/home/alice/cat.png");
    // An empty optional stands for a cancelled dialog; the count of images must then remain at 1.
    answer.reset();
    m_ui.Click(m_window, CTextingDialog::kImage);
    EXPECT_EQ(m_client.Calls<&CClient::SendImage>(), 1u);
}

TEST_F(TextingDialogTest, AContactGoneFromTheListIsSentNothing) {
    auto bob = Contact(L"bob");
    Open(bob);
    TypeDraft(L"still there");
    // The window asks the fixture for the list at each use, so this swap leaves it with a list
    // that lacks bob. The contact object itself is still alive through the local pointer, so what
    // is tested is membership in the list and not the object's lifetime.
    m_list = std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    int dialogs = 0;
    const ScopedFileDialogResponder responder([&](const FileDialogRequest&) {
        ++dialogs;
        return std::optional<std::wstring>(L"/tmp/a.png");
    });
    for (const int button : {CTextingDialog::kSend, CTextingDialog::kAlert, CTextingDialog::kImage}) {
        // The command goes straight to the window instead of through a click, so it arrives
        // whether or not the button is enabled.
        m_ui.Send(m_window, 0, WM_COMMAND, button, 0);
    }
    EXPECT_EQ(m_client.Calls<&CClient::SendTextMessage>(), 0u);
    EXPECT_EQ(m_client.Calls<&CClient::SendCallAlert>(), 0u);
    EXPECT_EQ(m_client.Calls<&CClient::SendImage>(), 0u);
    // The list has to be checked before the file dialog opens, or the user would choose a file
    // that goes nowhere.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Draft(), L"still there");
}

// The close box, Escape, the window manager's close (WM_CLOSE) and OK only hide the window, keeping the draft.
TEST_F(TextingDialogTest, ClosingHidesTheWindowKeepsTheDraftAndBringsTheOwnerForward) {
    auto bob = Contact(L"bob");
    Open(bob);
    // Escape is a key press and so depends on the focus, which TypeDraft has just put in the input
    // box; the other three are messages sent to the window itself.
    const std::vector<std::pair<const char*, std::function<void()>>> closes{
        {"close box", [&] { m_ui.Send(m_window, 0, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Escape", [&] { m_ui.Press(VK_ESCAPE); }},
        {"WM_CLOSE", [&] { m_ui.Send(m_window, 0, WM_CLOSE, 0, 0); }},
        {"IDOK", [&] { m_ui.Send(m_window, 0, WM_COMMAND, IDOK, 0); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        m_ui.OnUi([&] {
            // The previous round left the window hidden and the owner in front, so each round
            // first shows it and brings it forward again.
            ShowWindow(m_window, SW_SHOW);
            SetForegroundWindow(m_window);
        });
        TypeDraft(L"half a thought");
        close();
        EXPECT_TRUE(m_ui.OnUi([&] { return IsWindow(m_window); }));
        EXPECT_FALSE(IsShown());
        EXPECT_EQ(m_ui.OnUi([&] { return GetForegroundWindow(); }), m_owner);
        // A hidden window must not count as viewing a conversation, although the draft is kept.
        EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetViewedConversation(); }), "");
        // The draft is read after bob's conversation is opened again, which shows that it survives
        // both the closing and the reopening.
        m_ui.OnUi([&] { m_dialog->OpenConversation(bob, true); });
        EXPECT_EQ(Draft(), L"half a thought");
    }
}

TEST_F(TextingDialogTest, CommandsDestroyTheWindowWhichStoresItsLayout) {
    for (const int command : {CTextingDialog::kDestroyFirst, CTextingDialog::kDestroySecond}) {
        SCOPED_TRACE(command);
        Open(Contact(L"bob"));
        m_ui.OnUi([&] {
            // The width is 700 for an even command and 701 for an odd one, and the check below
            // computes it the same way. The zero position and the null window are ignored because
            // of the two flags.
            SetWindowPos(m_window, nullptr, 0, 0, 700 + command % 2, 500, SWP_NOMOVE | SWP_NOZORDER);
            // Two notches take the zoom from its default of 100 to 120, the value expected in the
            // settings.
            View().ControlWheel(2);
        });
        // Read before the command, because the splitter is gone once the window is destroyed.
        const int split = m_ui.OnUi([&] { return m_dialog->GetSplitterPos(); });
        m_ui.Send(m_window, 0, WM_COMMAND, command, 0);
        EXPECT_FALSE(m_ui.OnUi([&] { return IsWindow(m_window); }));
        std::int32_t width = 0, height = 0, stored = 0, zoom = 0;
        ASSERT_TRUE(m_settings->GetConversationLayout(width, height, stored, zoom));
        EXPECT_EQ(width, 700 + command % 2);
        EXPECT_EQ(height, 500);
        EXPECT_EQ(stored, split);
        EXPECT_EQ(zoom, 120);
        m_ui.OnUi([&] { m_dialog.reset(); });
        // Clears the layout this round stored. Otherwise the second window would open at 120, and
        // its two notches would give 140 instead of 120.
        m_settings->SetConversationLayout(0, 0, 0, 0);
    }
}

// Ctrl with the wheel over the page steps the zoom by 10 % within 10 % and 1000 %.
TEST_F(TextingDialogTest, ControlWheelStepsTheZoomWithinItsRange) {
    Open(Contact(L"bob"));
    struct Case {
        int notches;
        int zoom;
    };
    // The steps build on each other: 100 + 10 = 110, then 110 - 30 = 80. From there -20 notches
    // would give -120 and stop at 10, and 200 notches would give 2010 and stop at 1000. The last
    // step, 1000 - 10 = 990, shows that the excess notches are not remembered.
    for (const Case& c : {Case{1, 110}, Case{-3, 80}, Case{-20, 10}, Case{200, 1000}, Case{-1, 990}}) {
        m_ui.OnUi([&] { View().ControlWheel(c.notches); });
        EXPECT_EQ(m_ui.OnUi([&] { return View().Zoom(); }), c.zoom);
        EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetZoom(); }), c.zoom);
    }
}

// The page's heartbeat reaches the controller; its links open outside through the opener.
TEST_F(TextingDialogTest, ThePagesCallsReachTheWindow) {
    Open(Contact(L"bob"));
    EXPECT_TRUE(m_ui.OnUi([&] { return View().CallExternal("HeartBeat", Json::Value(Json::arrayValue)); }));
    EXPECT_EQ(m_client.Calls<&CClient::ChatHeartbeat>(), 1u);
    Json::Value link(Json::arrayValue);
    link.append("https://example.org/a");
    EXPECT_TRUE(m_ui.OnUi([&] { return View().CallExternal("OpenEmbeddedLink", link); }));
    EXPECT_EQ(m_opened, std::vector<std::wstring>{L"https://example.org/a"});
    // A call with an argument too many or a name in the wrong case is refused, and the heartbeat
    // count below shows that neither got through.
    EXPECT_FALSE(m_ui.OnUi([&] { return View().CallExternal("HeartBeat", link); }));
    EXPECT_FALSE(m_ui.OnUi([&] { return View().CallExternal("heartbeat", Json::Value(Json::arrayValue)); }));
    EXPECT_EQ(m_client.Calls<&CClient::ChatHeartbeat>(), 1u);
}

// The hint's link opens the zoom dialog over the view, whose zoom the window then keeps.
TEST_F(TextingDialogTest, TheHintsLinkOpensTheZoomDialog) {
    std::vector<HWND> owners;
    // Set before Open, which copies it. The function changes only the view, so the 175 read from
    // the dialog at the end must have been taken over from there.
    m_zoomDialog = [&](HWND owner, IWebView& view) {
        owners.push_back(owner);
        view.SetZoom(175);
    };
    Open(Contact(L"bob"));
    const HWND hint = m_ui.Item(m_window, CTextingDialog::kHintLine);
    ASSERT_TRUE(m_ui.IsVisible(hint));
    const POINT link = m_ui.OnUi([&] {
        const CLinkStatic* control = m_dialog->GetHintLine();
        // The conditional yields a vector of its own that lives for the whole loop, and a missing
        // control gives an empty one instead of a null access.
        for (const kit::LinkItem& item : control ? control->GetLinkText().items : std::vector<kit::LinkItem>{}) {
            if (item.IsLink() && item.IsVisible()) {
                // Aims at the middle of the first visible link, since a click elsewhere on the
                // hint would miss it.
                return POINT{(item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2};
            }
        }
        // Marks that no link was found; the check on link.x then ends the test before a click at a
        // meaningless point.
        return POINT{-1, -1};
    });
    ASSERT_GE(link.x, 0);
    m_ui.Click(hint, link);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(m_ui.OnUi([&] { return m_dialog->GetZoom(); }), 175);
}

// The view shows about:blank first and, once it is complete, takes the stored zoom.
TEST_F(TextingDialogTest, TheFirstDocumentIsBlankAndTheZoomFollowsItsCompletion) {
    m_settings->SetConversationLayout(600, 400, 120, 150);
    Open();
    const auto navigations = m_ui.OnUi([&] { return View().CallsOf("Navigate"); });
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].text, "about:blank");
    // The recording view loads nothing by itself, so the test announces the completion that makes
    // the window apply the stored 150.
    m_ui.OnUi([&] { View().CompleteDocument(); });
    EXPECT_EQ(m_ui.OnUi([&] { return View().Zoom(); }), 150);
}

// Each image button's tooltip, among those the window's buttons made, answers the button's tool with its text.
TEST_F(TextingDialogTest, TheImageButtonsHaveTheirTooltips) {
    Open(Contact(L"bob"));
    const auto tipText = [&](int id) {
        return m_ui.OnUi([&] {
            const HWND button = GetDlgItem(m_window, id);
            // Tooltips are top-level windows and not children of the dialog, so the search runs
            // through all the siblings of m_window, starting with the topmost.
            for (HWND window = GetWindow(m_window, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
                std::wstring name;
                GetClassName(window, &name);
                if (name != TOOLTIPS_CLASS) {
                    continue;
                }
                wchar_t text[80] = {};
                TOOLINFO tool;
                // A tooltip finds its tool by the window and the id together, so both must match
                // what the button registered.
                tool.hwnd = button;
                tool.uId = 1;
                tool.lpszText = text;
                // The buffer's length goes along as the limit on the characters copied.
                SendMessage(window, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
                // A tooltip that does not know this button leaves the zeroed buffer empty, and the
                // search goes on to the next one.
                if (*text) {
                    return std::wstring(text);
                }
            }
            return std::wstring();
        });
    };
    EXPECT_EQ(tipText(CTextingDialog::kAlert), L"Send call alert");
    EXPECT_EQ(tipText(CTextingDialog::kImage), L"Share image...");
    EXPECT_EQ(tipText(CTextingDialog::kConversationList), L"Show conversations list");
}

TEST_F(TextingDialogTest, TheWindowLooksAsItsReference) {
    Open(Contact(L"bob"));
    // The picture depends on the window's size, so it is fixed here instead of relying on the
    // default; a change to the size, the contact's name or the draft needs a new reference image.
    m_ui.OnUi([&] { SetWindowPos(m_window, nullptr, 0, 0, 520, 360, SWP_NOMOVE | SWP_NOZORDER); });
    TypeDraft(L"Hello");
    // The macro must expand to a string literal, because the file name is joined to it at compile
    // time.
    EXPECT_TRUE(m_ui.MatchesReference(m_window, TALVIK_UI_CONVERSATION_REFERENCES "/TextingDialog.png"));
}

}  // namespace
