/*
 * Checks the accessibility proxies for a list, a toolbar and a tab strip, calling them through
 * IAccessible as a screen reader would. Small fakes stand in for the owners, and real windows
 * supply focus, positions and list selection. The list proxy is fetched through WM_GETOBJECT on
 * its host window, while the other two are created directly. All three number their children from
 * 1 and use 0 for the object itself, and all answer CO_E_OBJNOTCONNECTED once their owner or
 * window is gone. Each test releases the proxy references it obtained.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/RecordingClient.h"
#include "ui/kit/accessibility/CAccTabObjectBase.h"
#include "ui/kit/accessibility/CAccToolbarObjectBase.h"
#include "ui/kit/accessibility/CLVAccessibility.h"
#include "ui/kit/accessibility/CSelectionEnum.h"

namespace {

using namespace plat;

// Builds a child id: 0 is the object itself and children count from 1, so Child(3) means the row,
// button or tab with index 2.
VARIANT Child(LONG id) {
    return VariantI4(id);
}

// Supplies the names and the count for the list proxy. A row's name holds its zero-based index, so
// a mix-up with the one-based child id shows in the text.
class FakeHost : public CListViewHostDialog {
public:
    explicit FakeHost(HWND parent) : m_parent(parent) {}
    void OnItemDoubleClick(int, const RECT&, POINT) override {}
    void OnContextMenu(int, int, bool) override {}
    void OnScrollTracking(bool) override {}
    HWND GetParentHwnd() override { return m_parent; }
    // Matches the eight rows the fixture gives the real list.
    int GetItemCount() override { return 8; }
    std::wstring GetAccessibleName() override { return L"Contacts"; }
    std::wstring GetItemText(int index) override { return L"Contact " + std::to_wstring(index); }

private:
    HWND m_parent;
};

// The list proxy as a widget hands it out, from a host window that answers WM_GETOBJECT through it.
class ListWidget : public CAccessibleWidget {
public:
    ListWidget(std::weak_ptr<CListViewHostDialog> host, HWND list)
        : CAccessibleWidget("contacts"), m_host(std::move(host)), m_list(list) {}
    // Counts how often the base class asks for a proxy, to show that it keeps the first one.
    int created = 0;

protected:
    IAccessible* CreateAccessible() override {
        ++created;
        return CLVAccessibility::Create(m_host, m_list);
    }
    CClient* GetClient() override { return nullptr; }

private:
    std::weak_ptr<CListViewHostDialog> m_host;
    HWND m_list;
};

class ListProxyTest : public testing::Test {
protected:
    ListProxyTest() : m_widget(m_dialog, m_list.List()) {
        // The optional tells a handled message whose answer is 0 from one that was not handled.
        // For messages other than WM_GETOBJECT, handled stays false and nullopt is returned.
        m_list.Host().handle = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            bool handled = false;
            const LRESULT answer = message == WM_GETOBJECT ? m_widget.OnGetObject(wParam, lParam, handled) : 0;
            return handled ? std::optional<LRESULT>(answer) : std::nullopt;
        };
    }

    // Takes the path of an outside caller: the system function sends WM_GETOBJECT to the host
    // window, and the widget answers. The caller owns the returned reference and has to release
    // it.
    IAccessible* Proxy() {
        void* proxy = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(m_list.Host().Window(), OBJID_CLIENT, IID::IAccessible, &proxy), S_OK);
        return static_cast<IAccessible*>(proxy);
    }

    // The order of these three members matters: the dialog needs the host's window, and the widget
    // needs both the dialog and the list.
    test::ListViewHost m_list{LVS_SHOWSELALWAYS, 8};
    std::shared_ptr<CListViewHostDialog> m_dialog = std::make_shared<FakeHost>(m_list.Host().Window());
    ListWidget m_widget;
};

TEST_F(ListProxyTest, AnswersOnlyForTheClientObjectAndOnce) {
    // Starts as true so that the check for false proves OnGetObject wrote to it.
    bool handled = true;
    EXPECT_EQ(m_widget.OnGetObject(0, OBJID_WINDOW, handled), 0);
    EXPECT_FALSE(handled);
    void* none = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(m_list.Host().Window(), OBJID_WINDOW, IID::IAccessible, &none), E_FAIL);
    EXPECT_EQ(none, nullptr);

    const LRESULT answer = m_widget.OnGetObject(0, OBJID_CLIENT, handled);
    EXPECT_TRUE(handled);
    void* read = nullptr;
    // Reading the answer uses it up: the first call yields the proxy, and the second, with the
    // same value, fails.
    ASSERT_EQ(ObjectFromLresult(answer, IID::IAccessible, 0, &read), S_OK);
    void* stale = nullptr;
    EXPECT_EQ(ObjectFromLresult(answer, IID::IAccessible, 0, &stale), E_INVALIDARG) << "a stale answer finds nothing";
    IAccessible* again = Proxy();
    EXPECT_EQ(again, read) << "the proxy is made once";
    EXPECT_EQ(m_widget.created, 1);
    // Both pointers name the same proxy, but each carries a reference of its own.
    static_cast<IAccessible*>(read)->Release();
    again->Release();
}

TEST_F(ListProxyTest, DescribesTheListAndItsRows) {
    IAccessible* proxy = Proxy();
    LONG count = 0;
    EXPECT_EQ(proxy->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 8);
    std::wstring name;
    EXPECT_EQ(proxy->get_accName(Child(0), &name), S_OK);
    EXPECT_EQ(name, L"Contacts");
    // Child 3 is the row with index 2, hence "Contact 2".
    EXPECT_EQ(proxy->get_accName(Child(3), &name), S_OK);
    EXPECT_EQ(name, L"Contact 2");
    VARIANT value;
    EXPECT_EQ(proxy->get_accRole(Child(0), &value), S_OK);
    EXPECT_EQ(value.lVal, ROLE_SYSTEM_LIST);
    proxy->get_accRole(Child(1), &value);
    EXPECT_EQ(value.lVal, ROLE_SYSTEM_LISTITEM);
    proxy->get_accState(Child(1), &value);
    EXPECT_EQ(value.lVal, 0x200002);
    proxy->get_accState(Child(0), &value);
    EXPECT_EQ(value.lVal, 0x1000000);
    EXPECT_EQ(proxy->get_accDefaultAction(Child(0), &name), S_OK);
    EXPECT_EQ(name, L"None");
    EXPECT_EQ(proxy->get_accHelp(Child(0), &name), E_NOTIMPL);
    EXPECT_EQ(proxy->get_accName(Child(0), nullptr), E_INVALIDARG);
    void* unknown = nullptr;
    // The proxy does not enumerate its own children; an enumerator comes only with the selection.
    EXPECT_EQ(proxy->QueryInterface(IID::IEnumVARIANT, &unknown), E_NOINTERFACE);

    LONG left, top, width, height;
    // Child 2 is the row with index 1, the one RowPoint is asked for.
    ASSERT_EQ(proxy->accLocation(&left, &top, &width, &height, Child(2)), S_OK);
    const POINT row = m_list.RowPoint(1);
    POINT screen = row;
    // accLocation and accHitTest work in screen coordinates, while the row's point is relative to
    // the list.
    ClientToScreen(m_list.List(), &screen);
    EXPECT_GE(screen.y, top);
    EXPECT_LT(screen.y, top + height);
    EXPECT_EQ(proxy->accHitTest(screen.x, screen.y, &value), S_OK);
    EXPECT_EQ(value.lVal, 2);

    IDispatch* parent = nullptr;
    ASSERT_EQ(proxy->get_accParent(&parent), S_OK) << "the client object of the host's parent window";
    parent->Release();
    proxy->Release();
}

TEST_F(ListProxyTest, NavigatesWithinTheRows) {
    IAccessible* proxy = Proxy();
    struct Case {
        LONG direction;
        LONG start;
        VARTYPE type;
        LONG end;
    };
    // Right acts as Next and Left as Previous, with no wrapping: 8 has no next and 1 no previous.
    // FIRSTCHILD and LASTCHILD lead from the list itself to rows 1 and 8, but a row has no
    // children, and Up leads nowhere.
    const Case cases[] = {
        {NAVDIR_NEXT, 3, VT_I4, 4},        {NAVDIR_RIGHT, 8, VT_EMPTY, 0},     {NAVDIR_NEXT, 0, VT_EMPTY, 0},
        {NAVDIR_PREVIOUS, 1, VT_EMPTY, 0}, {NAVDIR_LEFT, 2, VT_I4, 1},         {NAVDIR_FIRSTCHILD, 0, VT_I4, 1},
        {NAVDIR_LASTCHILD, 0, VT_I4, 8},   {NAVDIR_LASTCHILD, 3, VT_EMPTY, 0}, {NAVDIR_UP, 3, VT_EMPTY, 0},
    };
    for (const auto& c : cases) {
        VARIANT end;
        // Having no target is not an error: the call still returns S_OK, with VT_EMPTY and a value
        // of 0. Only an unknown direction, such as 42 below, is refused.
        EXPECT_EQ(proxy->accNavigate(c.direction, Child(c.start), &end), S_OK) << c.direction << " " << c.start;
        EXPECT_EQ(end.vt, c.type) << c.direction << " " << c.start;
        EXPECT_EQ(end.lVal, c.end) << c.direction << " " << c.start;
    }
    VARIANT end;
    EXPECT_EQ(proxy->accNavigate(42, Child(1), &end), E_INVALIDARG);
    proxy->Release();
}

TEST_F(ListProxyTest, EnumeratesAndChangesTheSelection) {
    IAccessible* proxy = Proxy();
    // Rows 2 and 5 must come back from the enumerator as child ids 3 and 6.
    m_list.SetState(2, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetState(5, LVIS_SELECTED, LVIS_SELECTED);
    VARIANT selection;
    ASSERT_EQ(proxy->get_accSelection(&selection), S_OK);
    ASSERT_EQ(selection.vt, VT_UNKNOWN);
    void* enumerator = nullptr;
    ASSERT_EQ(selection.punkVal->QueryInterface(IID::IEnumVARIANT, &enumerator), S_OK);
    auto* ids = static_cast<IEnumVARIANT*>(enumerator);
    VARIANT values[5];
    ULONG fetched = 0;
    // Five were asked for and two delivered, so S_FALSE reports a short read and fetched says how
    // many values are valid.
    EXPECT_EQ(ids->Next(5, values, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(values[0].lVal, 3);
    EXPECT_EQ(values[1].lVal, 6);
    EXPECT_EQ(ids->Skip(1), S_FALSE) << "none left";
    ids->Reset();
    // Skipping both ids puts the original at its end, so a clone that kept the position would have
    // nothing to return.
    EXPECT_EQ(ids->Skip(2), S_OK);
    IEnumVARIANT* clone = nullptr;
    ASSERT_EQ(ids->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, values, &fetched), S_OK) << "a clone starts at the beginning";
    EXPECT_EQ(values[0].lVal, 3);
    clone->Release();
    ids->Release();
    // The variant holds its own reference to the selection object, apart from the enumerator
    // pointer released above.
    VariantClear(&selection);

    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(1)), S_FALSE) << "only while the list has the focus";
    SetFocus(m_list.List());
    // TAKESELECTION replaces the whole selection, so rows 2 and 5 are dropped and child 4 leaves
    // only row 3. The two calls after it add row 0 and remove row 3 without touching other rows.
    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(4)), S_OK);
    EXPECT_EQ(m_list.Selected(), std::vector<int>{3});
    proxy->accSelect(SELFLAG_ADDSELECTION, Child(1));
    EXPECT_EQ(m_list.Selected(), (std::vector<int>{0, 3}));
    proxy->accSelect(SELFLAG_REMOVESELECTION, Child(4));
    EXPECT_EQ(m_list.Selected(), std::vector<int>{0});
    VARIANT focus;
    EXPECT_EQ(proxy->get_accFocus(&focus), S_OK);
    // The focus comes back as an object rather than a child id, so the variant owns a reference
    // and must be cleared.
    EXPECT_EQ(focus.vt, VT_DISPATCH);
    VariantClear(&focus);
    proxy->Release();
}

TEST_F(ListProxyTest, GoneListAnswersNotConnected) {
    IAccessible* proxy = Proxy();
    // The widget gives up its reference, but the one from Proxy keeps the object alive, so the
    // calls below reach a proxy whose list no longer exists.
    m_widget.ReleaseAccessible();
    DestroyWindow(m_list.List());
    LONG count = 0;
    std::wstring name;
    VARIANT value;
    LONG left, top, width, height;
    IDispatch* parent = nullptr;
    EXPECT_EQ(proxy->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->get_accSelection(&value), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(1)), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->accLocation(&left, &top, &width, &height, Child(1)), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->accNavigate(NAVDIR_NEXT, Child(1), &value), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->accHitTest(0, 0, &value), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->get_accFocus(&value), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(proxy->get_accParent(&parent), CO_E_OBJNOTCONNECTED);
    proxy->Release();
}

// Describes a toolbar by its window, its buttons and the id of the selected one. It makes no proxy
// itself, since the test creates one directly.
class Toolbar : public AccessibleToolbar {
public:
    Toolbar(CClient* client, HWND window, std::vector<HWND> buttons)
        : AccessibleToolbar("settings"), m_client(client), m_window(window), m_buttons(std::move(buttons)) {}
    HWND GetToolbarWindow() override { return m_window; }
    std::vector<HWND> GetButtonWindows() override { return m_buttons; }
    // The id of the second button in the test, which the proxy has to translate into child id 2.
    int GetSelectedId() override { return 12; }

protected:
    IAccessible* CreateAccessible() override { return nullptr; }
    CClient* GetClient() override { return m_client; }

private:
    CClient* m_client;
    HWND m_window;
    std::vector<HWND> m_buttons;
};

TEST(ToolbarProxy, NamesItsButtonsAndFallsBackToPages) {
    RegisterSystemClasses();
    test::ControlHost host;
    test::RecordingClient client;
    const HWND first = host.Create(L"BUTTON", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, 11, L"General");
    // The second button lies directly below the first, so Down from child 1 finds it and Right
    // finds nothing.
    const HWND second = host.Create(L"BUTTON", WS_CHILD | WS_VISIBLE, {0, 20, 50, 40}, 12, L"Audio");
    auto toolbar = std::make_shared<Toolbar>(&client, host.Window(), std::vector<HWND>{first, second});
    IAccessible* proxy = CAccToolbarObjectBase::Create(toolbar);
    std::wstring name;
    EXPECT_EQ(proxy->get_accName(Child(0), &name), S_OK);
    EXPECT_EQ(name, L"Pages");
    proxy->get_accName(Child(2), &name);
    EXPECT_EQ(name, L"Audio");
    VARIANT value;
    proxy->get_accSelection(&value);
    EXPECT_EQ(value.lVal, 2) << "the button of the selected id";
    proxy->get_accRole(Child(0), &value);
    EXPECT_EQ(value.lVal, ROLE_SYSTEM_TOOLBAR);
    proxy->accNavigate(NAVDIR_DOWN, Child(1), &value);
    EXPECT_EQ(value.lVal, 2);
    proxy->accNavigate(NAVDIR_RIGHT, Child(1), &value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    RECT bounds{};
    GetWindowRect(second, &bounds);
    proxy->accHitTest(bounds.left + 3, bounds.top + 3, &value);
    EXPECT_EQ(value.lVal, 2);
    SetFocus(first);
    proxy->get_accFocus(&value);
    EXPECT_EQ(value.lVal, 1);
    // The proxy does not keep the toolbar alive: dropping this one shared pointer is enough to
    // disconnect it.
    toolbar.reset();
    EXPECT_EQ(proxy->get_accName(Child(0), &name), CO_E_OBJNOTCONNECTED);
    proxy->Release();
}

// Two tabs of 40 × 20 side by side in a strip 100 wide.
class TabStrip : public CAccTabBase {
public:
    explicit TabStrip(HWND window) : m_window(window) {}
    HWND GetParentWindow() override { return GetParent(m_window); }
    HWND GetTabWindow() override { return m_window; }
    bool GetTabItem(int index, TabItem& item) override {
        // Any index above 1 is treated as the second tab, so this method does not refuse an index
        // that is too large. Index 1 gives the area from 40 to 80 and the name "History".
        index = std::min(index, 1);
        item = {{index * 40, 0, index * 40 + 40, 20}, index ? L"History" : L"Contacts", index == hotFlag};
        return true;
    }
    int GetTabCount() override { return 2; }
    RECT GetTabAreaRect() override { return {0, 0, 100, 20}; }
    int GetSelectedIndex() override { return selected; }
    int GetHotIndex() override { return hot; }
    void SelectTab(int index) override { selected = index; }

    int selected = 0;
    int hot = -1;
    // Stays -1 in the test, so GetTabItem marks no tab as hot, and the hot state seen there comes
    // from GetHotIndex alone.
    int hotFlag = -1;

private:
    HWND m_window;
};

TEST(TabProxy, TwoTabsWithTheirStatesSelectionAndPlaces) {
    RegisterSystemClasses();
    test::ControlHost host;
    const HWND window = host.Create(L"STATIC", WS_CHILD | WS_VISIBLE, {10, 10, 110, 30}, 5);
    TabStrip strip(window);
    // The proxy receives a plain pointer to a local object, so the test calls Disconnect before it
    // lets go of both.
    CAccTabObjectBase* proxy = CAccTabObjectBase::Create(&strip);
    LONG count = 0;
    proxy->get_accChildCount(&count);
    EXPECT_EQ(count, 2);
    std::wstring name;
    proxy->get_accName(Child(0), &name);
    EXPECT_EQ(name, L"Contacts") << "self: the selected tab";
    proxy->get_accDescription(Child(2), &name);
    EXPECT_EQ(name, L"History");
    EXPECT_EQ(proxy->get_accValue(Child(0), &name), DISP_E_MEMBERNOTFOUND);
    VARIANT value;
    proxy->get_accState(Child(0), &value);
    EXPECT_EQ(value.lVal, 0x24000);
    proxy->get_accState(Child(1), &value);
    // The selected tab differs from the other by the value 2, and once the window has the focus a
    // further 4 is added, giving 0x304006.
    EXPECT_EQ(value.lVal, 0x304002) << "selected, not focused";
    proxy->get_accState(Child(2), &value);
    EXPECT_EQ(value.lVal, 0x304000);
    strip.hot = 1;
    proxy->get_accState(Child(2), &value);
    // 0x200000 is already part of 0x304000, so being hot adds only 0x80.
    EXPECT_EQ(value.lVal, 0x304000 | 0x200080);
    EXPECT_EQ(proxy->get_accFocus(&value), S_FALSE);
    // As with the list, selecting is refused with S_FALSE until the window has the focus.
    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(2)), S_FALSE) << "not focused";
    SetFocus(window);
    proxy->get_accState(Child(1), &value);
    EXPECT_EQ(value.lVal, 0x304006);
    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(2)), S_OK);
    EXPECT_EQ(strip.selected, 1);
    proxy->get_accFocus(&value);
    EXPECT_EQ(value.lVal, 2);
    // Child 0 means the first tab here, although for get_accName it stands for the selected one.
    // The second tab is selected beforehand, so the change is visible.
    EXPECT_EQ(proxy->accSelect(SELFLAG_TAKESELECTION, Child(0)), S_OK);
    EXPECT_EQ(strip.selected, 0) << "self selects the first tab";
    EXPECT_EQ(proxy->accNavigate(NAVDIR_NEXT, Child(1), &value), S_OK);
    EXPECT_EQ(value.lVal, 2);
    // FIRSTCHILD works from a tab as well as from the strip itself.
    EXPECT_EQ(proxy->accNavigate(NAVDIR_FIRSTCHILD, Child(2), &value), S_OK);
    EXPECT_EQ(value.lVal, 1);
    // Where the list proxy returns S_OK for a direction without a target, this one returns
    // S_FALSE, also with an empty variant.
    EXPECT_EQ(proxy->accNavigate(NAVDIR_UP, Child(1), &value), S_FALSE);
    EXPECT_EQ(value.vt, VT_EMPTY);
    // The second tab covers 40 to 80, so x = 50 hits child 2. At x = 90 the point is past both
    // tabs but inside the strip's 100, which gives the strip itself, and y = 25 lies below its
    // height of 20 and misses.
    POINT point{50, 5};
    ClientToScreen(window, &point);
    EXPECT_EQ(proxy->accHitTest(point.x, point.y, &value), S_OK);
    EXPECT_EQ(value.lVal, 2);
    point = {90, 5};
    ClientToScreen(window, &point);
    proxy->accHitTest(point.x, point.y, &value);
    EXPECT_EQ(value.lVal, 0) << "in the area but on no tab";
    point = {50, 25};
    ClientToScreen(window, &point);
    EXPECT_EQ(proxy->accHitTest(point.x, point.y, &value), S_FALSE);
    LONG left, top, width, height;
    proxy->accLocation(&left, &top, &width, &height, Child(2));
    // The second tab starts at x = 40 in the window, which has to be converted because accLocation
    // reports screen positions.
    POINT origin{40, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(left, origin.x);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(proxy->get_accDefaultAction(Child(2), &name), S_OK);
    // There are two tabs, so id 3 is out of range. GetTabItem would have accepted its index, so
    // the refusal does not come from there.
    EXPECT_EQ(proxy->get_accDefaultAction(Child(3), &name), DISP_E_MEMBERNOTFOUND);
    // After this the proxy no longer uses the strip, though the object itself lives until Release.
    proxy->Disconnect();
    EXPECT_EQ(proxy->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
    proxy->Release();
}

}  // namespace
