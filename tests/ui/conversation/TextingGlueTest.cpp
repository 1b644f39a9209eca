/*
 * Checks the pieces that join the chat window to its web page and to drags: the external object
 * the page calls, the menu and navigation filters, the zoom hint markup and the drop target. The
 * first group needs no dialog: calls go into a recording host, or static functions take a table of
 * cases. The drop target tests open a real dialog with a contact and drive DragEnter, DragOver and
 * Drop on the harness's UI thread. They then read back the paths given to SendImage or the text of
 * the input box.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "contacts/vocabulary/PresenceCodes.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/ui/conversation/TextingDialogFixture.h"
#include "ui/conversation/chat/CCustomHostUIHandler.h"
#include "ui/conversation/chat/COrvanExternalObject.h"
#include "ui/conversation/chat/CTextingDropTarget.h"
#include "ui/conversation/chat/ZoomHint.h"

namespace {

using namespace plat;

// Records what the page's methods reach, one line a call.
struct RecordingHost : IOrvanExternalHost {
    // Kept in call order, so comparing the whole vector shows both what was reached and that
    // nothing else was.
    std::vector<std::string> calls;

    void RequestPlayback(const std::string& id) override { calls.push_back("play " + id); }
    void RequestInteractive(const std::string& id, bool inBrowser) override {
        // The suffix appears just for a true flag, so "interactive m_2" stands for a call with
        // inBrowser false.
        calls.push_back("interactive " + id + (inBrowser ? " browser" : ""));
    }
    void RequestStopPlayback() override { calls.push_back("stop"); }
    void LoadOlderPage() override { calls.push_back("older"); }
    void OpenEmbeddedLink(const std::wstring& url) override {
        // Narrows each wide character to one byte, which is exact for the ASCII addresses used
        // here.
        calls.push_back("link " + std::string(url.begin(), url.end()));
    }
    void OnHeartBeat() override { calls.push_back("heartbeat"); }
};

// Starts from an explicit array value, so that an empty list gives an array of size 0 and not a
// JSON null.
Json::Value Args(std::initializer_list<Json::Value> values) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& value : values) {
        array.append(value);
    }
    return array;
}

// Each row gives a method name, its arguments, the HRESULT and the one host call expected. A wrong
// count or type is an error to the caller, while a text of the right type but unfit content
// returns S_OK and reaches nothing. Integers are taken as texts: 42 plays "42".
TEST(OrvanExternalObject, EachMethodRunsWithItsOwnCountOfTexts) {
    struct Case {
        const char* name;
        Json::Value arguments;
        HRESULT result;
        const char* call;  // "" for none
    };
    // One character over the limit: the row with 64 letters reaches the host, this one with 65
    // does not.
    const std::string longId(65, 'a');
    // The prefix has 20 characters, so the address is 2050 characters long; it is dropped with
    // S_OK.
    const std::string longUrl = "https://example.org/" + std::string(2030, 'x');
    const Case cases[] = {
        {"StartPlayback", Args({"m_1"}), S_OK, "play m_1"},
        {"StartPlayback", Args({}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"StartPlayback", Args({"m_1", "x"}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"StartPlayback", Args({42}), S_OK, "play 42"},
        {"StartPlayback", Args({""}), S_OK, ""},
        {"StartPlayback", Args({"a'b"}), S_OK, ""},
        {"StartPlayback", Args({longId}), S_OK, ""},
        {"StartPlayback", Args({std::string(64, 'a')}), S_OK,
         "play aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"StartPlayback", Args({true}), COrvanExternalObject::DISP_E_TYPEMISMATCH, ""},
        {"StartPlayback", Args({1.5}), COrvanExternalObject::DISP_E_TYPEMISMATCH, ""},
        {"RequestInteractive", Args({"m_2", "browser"}), S_OK, "interactive m_2 browser"},
        {"RequestInteractive", Args({"m_2", "Browser"}), S_OK, "interactive m_2"},
        {"RequestInteractive", Args({"m_2"}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"RequestInteractive", Args({"m_2", "", ""}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"RequestInteractive", Args({7, 8}), S_OK, "interactive 7"},
        {"StopPlayback", Args({}), S_OK, "stop"},
        {"StopPlayback", Args({"x"}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"LoadNextPage", Args({}), S_OK, "older"},
        {"LoadNextPage", Args({1}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"OpenEmbeddedLink", Args({"http://a.example"}), S_OK, "link http://a.example"},
        {"OpenEmbeddedLink", Args({""}), S_OK, ""},
        {"OpenEmbeddedLink", Args({longUrl}), S_OK, ""},
        {"OpenEmbeddedLink", Args({}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"OpenEmbeddedLink", Args({5}), S_OK, "link 5"},
        {"HeartBeat", Args({}), S_OK, "heartbeat"},
        {"HeartBeat", Args({"x"}), COrvanExternalObject::DISP_E_BADPARAMCOUNT, ""},
        {"heartbeat", Args({}), DISP_E_MEMBERNOTFOUND, ""},
        {"Unknown", Args({}), DISP_E_MEMBERNOTFOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments.toStyledString());
        // A fresh host for each row, so that no call carries over from the row before.
        RecordingHost host;
        COrvanExternalObject external(host);
        EXPECT_EQ(external.Invoke(c.name, c.arguments), c.result);
        // An empty expectation means an empty vector, not a vector holding one empty string.
        EXPECT_EQ(host.calls,
                  std::string(c.call).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    }
}

// Offered to a view, the methods take their counts there too: another count throws in the page and reaches nothing.
TEST(OrvanExternalObject, TheViewOffersTheSixMethods) {
    test::UiHarness ui;
    RecordingHost host;
    COrvanExternalObject external(host);
    // The view needs a parent window; a plain hidden popup of the size given to the view will do.
    const HWND parent =
        ui.Create([] { return CreateWindowEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr); });
    ui.OnUi([&] {
        // Made and destroyed inside the UI-thread call. The external object and the host are
        // declared outside it and so outlive the view that calls them.
        RecordingWebView view(parent, RECT{0, 0, 100, 100}, WebViewEvents{});
        external.Install(view);
        EXPECT_TRUE(view.CallExternal("StopPlayback", Args({})));
        EXPECT_TRUE(view.CallExternal("RequestInteractive", Args({"m_9", ""})));
        EXPECT_FALSE(view.CallExternal("RequestInteractive", Args({"m_9"})));
        // Names are matched by case: a small first letter is another, unknown method even with the
        // right count of arguments.
        EXPECT_FALSE(view.CallExternal("requestInteractive", Args({"m_9", ""})));
        // Three arguments are too many for each of these: StartPlayback and OpenEmbeddedLink take
        // one, LoadNextPage and HeartBeat none.
        for (const char* name : {"StartPlayback", "LoadNextPage", "OpenEmbeddedLink", "HeartBeat"}) {
            EXPECT_FALSE(view.CallExternal(name, Args({"1", "2", "3"}))) << name;
        }
    });
    // Two entries from the eight calls above: the refused ones left no trace, and the empty second
    // text did not ask for the browser.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "interactive m_9"}));
}

// The flags of a target stand in the order link, image, selection, editable, as the rows show. An
// image or an editable field alone gives an empty menu.
TEST(CustomHostUIHandler, OnlyASelectionOrALinkShowsTheEnginesCopyItems) {
    // The offered items include ones that no row expects back, such as "cut" and "open-link", so
    // the filter has to drop them. The kept ones stay in the offered order.
    const std::vector<std::string> items{"copy", "cut", "paste", "select-all", "copy-link", "open-link", "copy-image"};
    struct Case {
        const char* name;
        WebMenuTarget target;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"plain text", {}, {}},
        {"image", {false, true, false, false}, {}},
        {"editable", {false, false, false, true}, {}},
        {"selection", {false, false, true, false}, {"copy", "select-all", "copy-link"}},
        {"link", {true, false, false, false}, {"copy", "select-all", "copy-link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCustomHostUIHandler::ChooseMenuItems(c.target, items), c.chosen);
    }
}

// Within the page means the same address followed by "#", whatever fragment the current document
// has: "#m_1" is allowed while the document stands at "#top". The bare address without "#" is
// refused, and so is a new window even for an address that would pass otherwise.
TEST(CustomHostUIHandler, OnlyBlankAndMovesWithinThePageGoAhead) {
    // The number matters: the row with document 4 differs from this one in that digit and is
    // refused although it ends in "#".
    const std::string page = "talvik-res:///document/3";
    struct Case {
        std::string uri;
        bool newWindow;
        std::string document;
        bool allowed;
    };
    const Case cases[] = {
        {"about:blank", false, page, true},
        {page + "#", false, page, true},
        {page + "#m_1", false, page + "#top", true},
        {page, false, page, false},
        {"talvik-res:///document/4#", false, page, false},
        {page + "#", true, page, false},
        {"https://example.org/", false, page, false},
        {"https://example.org/", true, page, false},
        {"file:///etc/passwd", false, page, false},
        {"data:text/html,hi", false, page, false},
        {"javascript:alert(1)//" + std::string(20, 'x'), false, page, false},
        {"#", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // The last row pairs "#" with an empty document address: without a current page there is
        // nothing to move within.
        EXPECT_EQ(CCustomHostUIHandler::AllowNavigation(WebNavigation{c.uri, c.newWindow}, c.document), c.allowed);
    }
}

// The markup form is %text%target%. A hint with "%here%" gets "link%" put in after its closing
// sign, and a hint without a percent sign gets a whole "%here%here%" added at its end, even when
// it is empty. Doubled signs stay as they are, and a lone one, as in "a%b", still gets "link%"
// after it.
TEST(ZoomHint, TheHintBecomesLinkMarkup) {
    struct Case {
        std::wstring text;
        std::wstring markup;
    };
    for (const Case& c : {Case{L"Use Ctrl+mouse wheel or click %here% to scale the text",
                               L"Use Ctrl+mouse wheel or click %here%link% to scale the text"},
                          Case{L"Scale %%here%%", L"Scale %%here%%"}, Case{L"Scale", L"Scale%here%here%"},
                          Case{L"", L"%here%here%"}, Case{L"a%b", L"a%link%b"}}) {
        EXPECT_EQ(conversation::ZoomHintMarkup(c.text), c.markup);
    }
}

// Drives the dialog's drop target directly, without a window system's drag, and collects the paths
// it shares.
class TextingDropTargetTest : public ::testing::Test, protected conversation_test::TextingDialogFixture {
protected:
    TextingDropTargetTest() {
        // Stands in for sending: it notes the path and returns a null image, so a test sees what
        // was shared without any transfer.
        m_client.On<&CClient::SendImage>(
            [this](const std::vector<std::shared_ptr<BUDDY_::CItem>>&, const std::wstring& path) {
                m_shared.push_back(path);
                return std::shared_ptr<COutgoingSharedImage>();
            });
    }

    // A drag of `data` entering and dropped at the box's point `at` (client coordinates); the drop's result.
    HRESULT DragAndDrop(const DropData& data, POINT at = {4, 4}, DWORD* entered = nullptr) {
        // The whole drag runs in one call on the UI thread, where the dialog and its windows live.
        return m_ui.OnUi([&] {
            CTextingDropTarget& target = *m_dialog->GetDropTarget();
            POINT screen = at;
            // Drag points are screen coordinates, while tests give them relative to the box.
            ClientToScreen(m_dialog->GetInputBox(), &screen);
            const POINTL point{screen.x, screen.y};
            // In and out: it goes in as the effects the source allows and comes back as the one
            // the target chose. The same variable is passed on, so DragOver and Drop start from
            // the answer before them.
            DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
            target.DragEnter(&data, 0, point, &effect);
            // Taken before DragOver and Drop can overwrite it, so it holds the answer to DragEnter
            // alone.
            if (entered) {
                *entered = effect;
            }
            target.DragOver(0, point, &effect);
            return target.Drop(&data, 0, point, &effect);
        });
    }
    static DropData Files(std::vector<std::wstring> paths) {
        DropData data;
        data.files = std::move(paths);
        return data;
    }
    // Empties the record while reading it, so that each case sees just its own shares.
    std::vector<std::wstring> Shared() { return std::exchange(m_shared, {}); }

    std::vector<std::wstring> m_shared;
};

// The first file that qualifies is taken, wherever it stands in the list, and just that one is
// shared. The extension is compared without regard to case and must belong to the file's own name,
// not to a folder in its path. Lengths are bounded too: "a.jpg" with 5 characters is refused and
// "/a.jpg" with 6 passes, while 1 + 4090 + 4 = 4095 passes and 4096 is refused.
TEST_F(TextingDropTargetTest, AnImageFileIsSharedAndOtherFilesAreRefused) {
    Open(Contact(L"bob"));
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        DWORD effect;
        std::vector<std::wstring> shared;
    };
    const Case cases[] = {
        {"capital PNG", {L"/tmp/A.PNG"}, CTextingDropTarget::kEffectImage, {L"/tmp/A.PNG"}},
        {"GIF", {L"/tmp/a.gif"}, DROPEFFECT_NONE, {}},
        {"third of three",
         {L"/tmp/a.txt", L"/tmp/b.gif", L"/tmp/c.jpeg"},
         CTextingDropTarget::kEffectImage,
         {L"/tmp/c.jpeg"}},
        {"first of two", {L"/tmp/a.jpg", L"/tmp/b.png"}, CTextingDropTarget::kEffectImage, {L"/tmp/a.jpg"}},
        {"too short", {L"a.jpg"}, DROPEFFECT_NONE, {}},
        {"shortest", {L"/a.jpg"}, CTextingDropTarget::kEffectImage, {L"/a.jpg"}},
        {"too long", {L"/" + std::wstring(4091, L'x') + L".png"}, DROPEFFECT_NONE, {}},
        {"longest",
         {L"/" + std::wstring(4090, L'x') + L".png"},
         CTextingDropTarget::kEffectImage,
         {L"/" + std::wstring(4090, L'x') + L".png"}},
        {"a dot in a folder", {L"/tmp/x.png/file"}, DROPEFFECT_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD entered = 0;
        const HRESULT result = DragAndDrop(Files(c.files), {4, 4}, &entered);
        EXPECT_EQ(entered, c.effect);
        // A refused drag still gets its Drop here, and the target answers it with an error without
        // sharing.
        EXPECT_EQ(result, c.shared.empty() ? E_INVALIDARG : S_OK);
        EXPECT_EQ(Shared(), c.shared);
    }
}

// Covers the insertion into an empty box, then one between two letters, and that inserted text is
// kept as the conversation's draft.
TEST_F(TextingDropTargetTest, TextGoesIntoTheBoxAtTheCharacterUnderThePointer) {
    Open(Contact(L"bob"));
    DropData text;
    text.unicodeText = L"dropped";
    EXPECT_EQ(DragAndDrop(text), S_OK);
    EXPECT_EQ(m_ui.Text(m_dialog->GetInputBox()), L"dropped");
    // Replaces the first drop's text, so that index 1 is the gap between "a" and "b".
    m_ui.OnUi([&] { SetWindowText(m_dialog->GetInputBox(), L"ab"); });
    const POINT afterA = m_ui.OnUi([&] {
        // The answer packs the character's upper left corner, x in the low word and y in the high
        // one. Adding 2 to y moves the point inside the line, not onto its edge.
        const LRESULT position = SendMessage(m_dialog->GetInputBox(), EM_POSFROMCHAR, 1, 0);
        return POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position) + 2};
    });
    DropData narrow;
    narrow.text = "\xc3\xa9";
    EXPECT_EQ(DragAndDrop(narrow, afterA), S_OK);
    EXPECT_EQ(m_ui.Text(m_dialog->GetInputBox()), L"a\u00e9b");
    // The draft follows: it comes back with the conversation.
    m_ui.OnUi([&] { m_dialog->OpenConversation(m_list->FindByKey(m_dialog->GetViewedConversation()), true); });
    EXPECT_EQ(m_ui.Text(m_dialog->GetInputBox()), L"a\u00e9b");
}

// Two limits are tried in turn: a setting that restricts images, then a contact who is offline, to
// whom not even text may go.
TEST_F(TextingDropTargetTest, WhatTheContactMayNotBeSentHasNoEffect) {
    auto bob = Contact(L"bob");
    Open(bob);
    m_settings->SetImagesRestricted(true);
    // Starts as a real effect, so that finding DROPEFFECT_NONE afterwards proves the target wrote
    // it.
    DWORD entered = DROPEFFECT_COPY;
    EXPECT_EQ(DragAndDrop(Files({L"/tmp/a.png"}), {4, 4}, &entered), E_INVALIDARG);
    EXPECT_EQ(entered, DROPEFFECT_NONE);
    EXPECT_TRUE(Shared().empty());
    // A drag offering an image file never falls back to its text.
    DropData both = Files({L"/tmp/a.png"});
    both.unicodeText = L"a.png";
    EXPECT_EQ(DragAndDrop(both, {4, 4}, &entered), E_INVALIDARG);
    EXPECT_EQ(m_ui.Text(m_dialog->GetInputBox()), L"");
    bob->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOffline});
    DropData text;
    text.unicodeText = L"hello";
    EXPECT_EQ(DragAndDrop(text, {4, 4}, &entered), E_INVALIDARG);
    EXPECT_EQ(entered, DROPEFFECT_NONE);
}

// Three ways to have no payload: data with no format at all, a text that is present but empty, and
// a drag that has already left.
TEST_F(TextingDropTargetTest, ADropWithoutAPayloadIsAnInvalidArgument) {
    Open(Contact(L"bob"));
    DropData empty;
    DropData blank;
    blank.unicodeText = L"";
    for (const DropData* data : {&empty, &blank}) {
        EXPECT_EQ(DragAndDrop(*data), E_INVALIDARG);
    }
    const HRESULT afterLeave = m_ui.OnUi([&] {
        CTextingDropTarget& target = *m_dialog->GetDropTarget();
        DropData text;
        text.unicodeText = L"x";
        DWORD effect = DROPEFFECT_MOVE;
        target.DragEnter(&text, 0, POINTL{0, 0}, &effect);
        // Leaving ends the drag. The Drop that follows is handed the same good text but must
        // refuse it, because it relies on what DragEnter prepared.
        target.DragLeave();
        return target.Drop(&text, 0, POINTL{0, 0}, &effect);
    });
    EXPECT_EQ(afterLeave, E_INVALIDARG);
    // The target called directly in these tests is also the one registered for the input box, so
    // real drags arrive at it.
    EXPECT_EQ(m_ui.OnUi([&] { return FindDropTarget(m_dialog->GetInputBox()); }), m_dialog->GetDropTarget());
}

}  // namespace
