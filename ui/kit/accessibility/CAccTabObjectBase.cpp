/*
 * Answers a screen reader's questions about a tab strip by asking the strip afresh on each call;
 * no text, selection or geometry is kept here. Child id 0 is the strip itself and id n is the tab
 * at index n - 1, so methods subtract one on the way in and add one on the way out. Methods that
 * need the strip get it from Strip() and answer CO_E_OBJNOTCONNECTED when that is null. The child
 * count, role and navigation come from constants and go on working after the strip is gone.
 */
#include "ui/kit/accessibility/CAccTabObjectBase.h"

#include "platform/gdi/Rectangles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/accessibility/AccessibleRect.h"

using namespace plat;

namespace {

// Bounds the ids in get_accDefaultAction() and is the reported child count. accSelect() and
// accNavigate() have the ids 1 and 2 written out, so another number of tabs means changing all of
// them together.
constexpr LONG kTabs = 2;
constexpr LONG kStripState = 0x24000;
constexpr LONG kTabState = 0x304000;
// Added to kTabState for a hot tab that is not selected: 0x304000 | 0x200080 gives 0x304080, as
// the 0x200000 bit is in both.
constexpr LONG kHotTabState = 0x200080;

// The type is tested first because lVal means something only in a VT_I4 variant.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

CAccTabObjectBase* CAccTabObjectBase::Create(CAccTabBase* strip) {
    return new CAccTabObjectBase(strip);
}

CAccTabBase* CAccTabObjectBase::Strip() const {
    // The pointer is tested first because the window is asked of the strip itself. A strip whose
    // window is already destroyed counts as gone too, even before Disconnect() has run.
    return m_strip && IsWindow(m_strip->GetTabWindow()) ? m_strip : nullptr;
}

bool CAccTabObjectBase::StripHasFocus(CAccTabBase& strip) const {
    // GetFocus() knows only the focus of the calling thread, so the answer holds on the strip's
    // own UI thread.
    return GetFocus() == strip.GetTabWindow();
}

std::wstring CAccTabObjectBase::TextOf(CAccTabBase& strip, const VARIANT& child) const {
    CAccTabBase::TabItem item;
    // The strip takes its text from the selected tab. For a tab, id 2 reads index 1; by
    // GetTabItem()'s contract an index past the end means the last tab, so id 5 reads that one
    // too.
    const int index = IsSelf(child) ? strip.GetSelectedIndex() : child.lVal - 1;
    return strip.GetTabItem(index, item) ? item.text : std::wstring();
}

HRESULT CAccTabObjectBase::QueryInterface(IID iid, void** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // One pointer serves all three interfaces. The out value is already null here, so a refused
    // query leaves no stale pointer behind.
    if (iid != IID::IAccessible && iid != IID::IDispatch && iid != IID::IUnknown) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IAccessible*>(this);
    return S_OK;
}

ULONG CAccTabObjectBase::AddRef() {
    return ++m_references;
}

ULONG CAccTabObjectBase::Release() {
    // The new count is kept in a local because m_references is gone once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CAccTabObjectBase::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::GetTypeInfo(UINT, DWORD, void**) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::GetIDsOfNames(const std::wstring*, UINT, LONG*) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::Invoke(LONG, WORD, VARIANT*) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::get_accParent(IDispatch** parent) {
    if (!parent) {
        return E_INVALIDARG;
    }
    *parent = nullptr;
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    void* found = nullptr;
    // The parent is the accessible object of the parent window's client area. It comes with a
    // reference that passes on to the caller, who must release it.
    if (AccessibleObjectFromWindow(strip->GetParentWindow(), OBJID_CLIENT, IID::IAccessible, &found) != S_OK) {
        return S_FALSE;
    }
    *parent = static_cast<IAccessible*>(found);
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accChildCount(LONG* count) {
    if (!count) {
        return E_INVALIDARG;
    }
    *count = kTabs;
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accChild(VARIANT child, IDispatch** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // The tabs have no objects of their own. S_FALSE with a null result tells the client to keep
    // using this proxy with the tab's child id.
    if (IsSelf(child)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CAccTabObjectBase::get_accName(VARIANT child, std::wstring* name) {
    if (!name) {
        return E_INVALIDARG;
    }
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    // TextOf() may read lVal without a check of its own only because other variant types are
    // refused here.
    if (child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    *name = TextOf(*strip, child);
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accValue(VARIANT, std::wstring*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccTabObjectBase::get_accDescription(VARIANT child, std::wstring* description) {
    return get_accName(child, description);
}

HRESULT CAccTabObjectBase::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) {
        return E_INVALIDARG;
    }
    *role = VariantI4(IsSelf(child) ? ROLE_SYSTEM_PAGETABLIST : ROLE_SYSTEM_PAGETAB);
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accState(VARIANT child, VARIANT* state) {
    if (!state) {
        return E_INVALIDARG;
    }
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    if (IsSelf(child)) {
        *state = VariantI4(kStripState);
        return S_OK;
    }
    const int index = child.lVal - 1;
    LONG flags = kTabState;
    CAccTabBase::TabItem item;
    // Selection is tried first, so a selected tab under the mouse does not get the hot flags. The
    // focus belongs to the strip's window and is reported on the selected tab: with index 0
    // selected and the strip focused, id 1 is selected and focused and id 2 is neither.
    if (index == strip->GetSelectedIndex()) {
        flags |= STATE_SYSTEM_SELECTED | (StripHasFocus(*strip) ? STATE_SYSTEM_FOCUSED : 0);
    } else if ((strip->GetTabItem(index, item) && item.hot) || index == strip->GetHotIndex()) {
        flags |= kHotTabState;
    }
    *state = VariantI4(flags);
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accHelp(VARIANT, std::wstring*) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::get_accHelpTopic(std::wstring*, VARIANT, LONG*) {
    return E_NOTIMPL;
}

HRESULT CAccTabObjectBase::get_accKeyboardShortcut(VARIANT, std::wstring*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccTabObjectBase::get_accFocus(VARIANT* focus) {
    if (!focus) {
        return E_INVALIDARG;
    }
    *focus = VARIANT{};
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    // Without the focus the result stays an empty variant. With it, the focus is on the selected
    // tab, so index 1 gives id 2.
    if (!StripHasFocus(*strip)) {
        return S_FALSE;
    }
    *focus = VariantI4(strip->GetSelectedIndex() + 1);
    return S_OK;
}

HRESULT CAccTabObjectBase::get_accSelection(VARIANT* selection) {
    if (!selection) {
        return E_INVALIDARG;
    }
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    *selection = VariantI4(strip->GetSelectedIndex() + 1);
    return S_OK;
}

// The strip itself and its two tabs have a default action without a text to name it.
HRESULT CAccTabObjectBase::get_accDefaultAction(VARIANT child, std::wstring*) {
    if (child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    return child.lVal >= 0 && child.lVal <= kTabs ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccTabObjectBase::accSelect(LONG flags, VARIANT child) {
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    // A client has to move the focus to the strip before it can select a tab.
    if (!StripHasFocus(*strip) || child.vt != VT_I4) {
        return S_FALSE;
    }
    if (flags & SELFLAG_TAKESELECTION) {
        // The strip's own id selects the first tab, as id 1 does. Other ids change nothing and
        // still end in S_OK.
        if (child.lVal == 0 || child.lVal == 1) {
            strip->SelectTab(0);
        } else if (child.lVal == 2) {
            strip->SelectTab(1);
        }
    }
    return S_OK;
}

HRESULT CAccTabObjectBase::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
    CAccTabBase* strip = Strip();
    if (!strip) {
        return left && top && width && height ? CO_E_OBJNOTCONNECTED : E_INVALIDARG;
    }
    RECT bounds{};
    CAccTabBase::TabItem item;
    if (!IsSelf(child) && child.vt == VT_I4 && strip->GetTabItem(child.lVal - 1, item)) {
        bounds = item.rect;
        // Tab rectangles are in client coordinates, while clients expect screen ones. The
        // rectangle is mapped as two points: with the client origin at (100, 50), {10, 0, 60, 20}
        // becomes {110, 50, 160, 70}. GetWindowRect() in the other branch gives screen coordinates
        // already.
        MapWindowPoints(strip->GetTabWindow(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    } else {
        GetWindowRect(strip->GetTabWindow(), &bounds);
    }
    return kit::PutLocation(bounds, left, top, width, height);
}

HRESULT CAccTabObjectBase::accNavigate(LONG direction, VARIANT, VARIANT* end) {
    if (!end) {
        return E_INVALIDARG;
    }
    *end = VARIANT{};
    // The starting child plays no part: backward directions lead to the first tab and forward ones
    // to the second. Up and down leave the result empty.
    switch (direction) {
        case NAVDIR_LEFT:
        case NAVDIR_PREVIOUS:
        case NAVDIR_FIRSTCHILD:
            *end = VariantI4(1);
            return S_OK;
        case NAVDIR_RIGHT:
        case NAVDIR_NEXT:
        case NAVDIR_LASTCHILD:
            *end = VariantI4(2);
            return S_OK;
        default:
            return S_FALSE;
    }
}

HRESULT CAccTabObjectBase::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) {
        return E_INVALIDARG;
    }
    *child = VARIANT{};
    CAccTabBase* strip = Strip();
    if (!strip) {
        return CO_E_OBJNOTCONNECTED;
    }
    POINT point{x, y};
    // The tab area and the tab rectangles are in client coordinates, so the screen point is
    // converted once before the tests.
    ScreenToClient(strip->GetTabWindow(), &point);
    const RECT area = strip->GetTabAreaRect();
    if (!PtInRect(&area, point)) {
        return S_FALSE;
    }
    *child = VariantI4(CHILDID_SELF);
    // The strip itself remains the answer for a point in the area but on no tab. The search runs
    // from the last tab and stops at the first hit, so the later tab wins where two overlap.
    for (int index = strip->GetTabCount() - 1; index >= 0; --index) {
        CAccTabBase::TabItem item;
        if (strip->GetTabItem(index, item) && PtInRect(&item.rect, point)) {
            *child = VariantI4(index + 1);
            break;
        }
    }
    return S_OK;
}

HRESULT CAccTabObjectBase::accDoDefaultAction(VARIANT) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccTabObjectBase::put_accName(VARIANT, const std::wstring&) {
    return S_FALSE;
}

HRESULT CAccTabObjectBase::put_accValue(VARIANT, const std::wstring&) {
    return E_NOTIMPL;
}
