/*
 * Edits the action hot keys and the favourites' key set, keeping the keys unregistered while the
 * page is open. Each row has a working key, `edited`, and an outcome, `result`: Load fills both,
 * captures change the first, Apply copies it to the second, and WM_DESTROY stores and installs the
 * second. A capture belongs to one row at a time, named by m_capturing, and takes input from the
 * Set button's key messages, the host's raw mouse handler or a learnt HID device. These paths meet
 * in CompleteCapture, and RefreshRows puts the page back to rest.
 */
#include "ui/dialogs/options/CHotkeysDlg.h"

#include <algorithm>
#include <array>

#include "audio/CHotKeyManager.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/input/KeyNames.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/dialogs/options/FavouriteKeys.h"
#include "ui/kit/dialogs/IHotKeyHost.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;

namespace NAdvOpt {

namespace {

constexpr int kFavouritesLabel = 1363;
constexpr int kFavourites = 1362;
// Present only when polyphony is enabled.
constexpr int kMixingRow = 5;
constexpr int kFavouriteCount = 9;
// The order in which Load unregisters the action keys.
constexpr std::array kUnregisterOrder{1, 2, 3, 5, 4};

struct Favourite {
    const char* key;
    const wchar_t* fallback;
};

// The position in this table is the mode: Load selects by the stored number and Apply stores the
// selected index. Reordering entries would change the meaning of stored settings.
constexpr std::array<Favourite, kFavouriteModes> kFavouriteTexts{{
    {"fav_dis", L"Do not use hotkeys"},
    {"fav_num", L"Numpad 1 .. 9"},
    {"fav_num_ctrl", L"Ctrl + Numpad 1 .. 9"},
    {"fav_num_ctrl_alt", L"Ctrl + Alt + Numpad 1 .. 9"},
    {"fav_func_ctrl", L"Ctrl + Function keys F1 .. F9"},
    {"fav_func_ctrl_alt", L"Ctrl + Alt + Function keys F1 .. F9"},
    {"fav_func_only", L"Function keys F1 .. F9"},
}};

// In the order of HotKeyWords::mouseButtons, as ReadTexts pairs the two by index.
constexpr std::array<const char*, 5> kMouseButtonKeys{"left_mouse_button", "middle_mouse_button", "right_mouse_button",
                                                      "x1_mouse_button", "x2_mouse_button"};

const std::array<CPageDlg::PolicyLock, 1>& PolicyLocks() {
    static const std::array<CPageDlg::PolicyLock, 1> locks{{{"HotKeySpeak", {1051, 1045, 1041}}}};
    return locks;
}

// A null pointer and an empty key both mean that the row has no key.
bool HasKey(const std::shared_ptr<IHotKeyData>& key) {
    return key && !key->IsEmpty();
}

}  // namespace

CHotkeysDlg::CHotkeysDlg(const PageServices& services)
    : CPageDlgImpl<216>(services, kPageId), m_host(services.hotKeys) {
    m_words.keyName = [](UINT key) { return GetKeyName(key); };
    const auto settings = Client() ? Client()->GetSettings() : nullptr;
    m_polyphony = settings && settings->GetEnablePolyphony();
    // Without polyphony the mixing row is left out of m_rows, so no loop over the rows touches its
    // controls or its stored key; Load still clears its registration through kUnregisterOrder.
    for (const HotKeyRow& ids : HotKeyRows()) {
        if (ids.id != kMixingRow || m_polyphony) {
            // The row's id doubles as the number of the alternate message map, which is how
            // messages of its Set button reach the handlers with the same number.
            m_rows.push_back(Row{&ids, std::make_unique<CContainedWindow>(this, static_cast<DWORD>(ids.id)), nullptr,
                                 nullptr, false});
        }
    }
}

bool CHotkeysDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                       DWORD mapId) {
    using Map = MessageMap<CHotkeysDlg>;
    // Both BN_CLICKED entries see each click: OnCheck declines an id that is no row's check box,
    // and OnSet then gets its turn. The alternate maps serve the subclassed Set buttons, one per
    // row id from 1 to 5.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CHotkeysDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CHotkeysDlg::OnDestroy),
        Map::OnMessage(UM_HID_LEARNT, &CHotkeysDlg::OnHidLearnt),
        Map::OnCommandCode(BN_CLICKED, &CHotkeysDlg::OnCheck),
        Map::OnCommandCode(BN_CLICKED, &CHotkeysDlg::OnSet),
        Map::OnCommand(kFavourites, CBN_SELENDOK, &CHotkeysDlg::OnFavourites),
        Map::Chain<CPageDlg>(),
        Map::AlternateMap(1),
        Map::OnMessage(WM_GETDLGCODE, &CHotkeysDlg::OnSetButtonCode<1>),
        Map::OnMessageRange(WM_KEYDOWN, WM_SYSKEYUP, &CHotkeysDlg::OnSetButtonKey<1>),
        Map::AlternateMap(2),
        Map::OnMessage(WM_GETDLGCODE, &CHotkeysDlg::OnSetButtonCode<2>),
        Map::OnMessageRange(WM_KEYDOWN, WM_SYSKEYUP, &CHotkeysDlg::OnSetButtonKey<2>),
        Map::AlternateMap(3),
        Map::OnMessage(WM_GETDLGCODE, &CHotkeysDlg::OnSetButtonCode<3>),
        Map::OnMessageRange(WM_KEYDOWN, WM_SYSKEYUP, &CHotkeysDlg::OnSetButtonKey<3>),
        Map::AlternateMap(4),
        Map::OnMessage(WM_GETDLGCODE, &CHotkeysDlg::OnSetButtonCode<4>),
        Map::OnMessageRange(WM_KEYDOWN, WM_SYSKEYUP, &CHotkeysDlg::OnSetButtonKey<4>),
        Map::AlternateMap(5),
        Map::OnMessage(WM_GETDLGCODE, &CHotkeysDlg::OnSetButtonCode<5>),
        Map::OnMessageRange(WM_KEYDOWN, WM_SYSKEYUP, &CHotkeysDlg::OnSetButtonKey<5>),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// Asked of the host at each use, and null without a host; callers test the result.
CHotKeyManager* CHotkeysDlg::Manager() const {
    return m_host ? m_host->GetHotKeyManager() : nullptr;
}

// Without a manager nothing says a key cannot be registered.
bool CHotkeysDlg::CanRegister(const std::shared_ptr<IHotKeyData>& key) const {
    CHotKeyManager* manager = Manager();
    return !manager || manager->CanRegister(key);
}

CHotkeysDlg::Row* CHotkeysDlg::RowOfCheck(int id) {
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [id](const Row& row) { return row.ids->check == id; });
    return found == m_rows.end() ? nullptr : &*found;
}

CHotkeysDlg::Row* CHotkeysDlg::RowOfSet(int id) {
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [id](const Row& row) { return row.ids->set == id; });
    return found == m_rows.end() ? nullptr : &*found;
}

// Null when no row captures, which is m_capturing at 0.
CHotkeysDlg::Row* CHotkeysDlg::Capturing() {
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [this](const Row& row) { return row.ids->id == m_capturing; });
    return found == m_rows.end() ? nullptr : &*found;
}

LRESULT CHotkeysDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::hotkeysPage);
    for (Row& row : m_rows) {
        // From here on the button's keyboard messages pass through the row's alternate map before
        // the button sees them.
        row.button->SubclassWindow(GetDlgItem(row.ids->set));
    }
    if (m_polyphony) {
        for (const int id : {1251, 1451, 1453}) {
            plat::ShowWindow(GetDlgItem(id), SW_SHOW);
        }
        MoveFavouritesDown();
    }
    return 1;
}

// The mixing row takes the place below the fourth row, where the favourites' controls stand without it.
void CHotkeysDlg::MoveFavouritesDown() {
    // The distance between two neighbouring rows: with tops at 90 and 115, both favourites'
    // controls move down by 25. Taking it from the controls keeps it right at any dialog scaling.
    const int step = kit::RectInParent(GetDlgItem(1046), m_hWnd).top - kit::RectInParent(GetDlgItem(1045), m_hWnd).top;
    for (const int id : {kFavouritesLabel, kFavourites}) {
        const RECT rect = kit::RectInParent(GetDlgItem(id), m_hWnd);
        plat::SetWindowPos(GetDlgItem(id), nullptr, rect.left, rect.top + step, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

std::wstring CHotkeysDlg::KeyText(const std::shared_ptr<IHotKeyData>& key) const {
    // Keyboard and mouse keys carry a simple value that can be put into words here; for any other
    // kind only the manager knows the device's name, and without it the text is empty.
    if (const auto simple = std::dynamic_pointer_cast<CHotKeyDataSimple>(key)) {
        return SimpleHotKeyText(simple->GetValue(), m_words);
    }
    CHotKeyManager* manager = Manager();
    return manager && key ? manager->GetHidDeviceName(key) : std::wstring();
}

// Reads the check box as well as the key, so the box must be set before the text is made. An
// unavailable key shows its name followed by the conflict word, as in "F5 Conflict".
std::wstring CHotkeysDlg::RowText(const Row& row) const {
    if (!IsChecked(row.ids->check) || !HasKey(row.edited)) {
        return m_disabled;
    }
    return row.unavailable ? KeyText(row.edited) + L" " + m_conflict : KeyText(row.edited);
}

// The texts are read before RefreshRows writes them into the rows. Since RefreshRows ends a
// capture, a change of language during one cancels it.
void CHotkeysDlg::Localise() {
    ApplyTexts(LNG::tables::hotkeysPage, "control");
    FillFavourites();
    ReadTexts();
    RefreshRows();
    ReadLockText();
}

void CHotkeysDlg::FillFavourites() {
    const auto section = SettingsSection("control");
    const CComboBox favourites(GetDlgItem(kFavourites));
    // Emptying the list loses the selection, so it is saved and put back; -1 stays no selection.
    const int selection = favourites.GetCurSel();
    favourites.ResetContent();
    for (const Favourite& favourite : kFavouriteTexts) {
        favourites.AddString(TextOf(section, favourite.key, favourite.fallback).c_str());
    }
    favourites.SetCurSel(selection);
}

void CHotkeysDlg::ReadTexts() {
    const auto section = SettingsSection("control");
    m_disabled = TextOf(section, "disabled", L"Disabled");
    m_conflict = TextOf(section, "unavailable", L"Conflict");
    m_set = TextOf(section, "set", L"Set");
    m_prompt = TextOf(section, "setting", L"Press new hotkey ...");
    const auto language = Client() ? Client()->GetLanguage() : nullptr;
    m_cancel = TextOf(language ? language->GetSection("buttons") : nullptr, "cancel", L"Cancel");
    // A fresh object supplies the fallbacks. Taking them from m_words would keep the previous
    // language's words where the new language has none.
    const HotKeyWords builtIn;
    for (std::size_t i = 0; i < kMouseButtonKeys.size(); ++i) {
        m_words.mouseButtons[i] = TextOf(section, kMouseButtonKeys[i], builtIn.mouseButtons[i]);
    }
}

// Shows every row as it is, which also ends any capture.
void CHotkeysDlg::RefreshRows() {
    for (const Row& row : m_rows) {
        SetDlgItemText(row.ids->text, RowText(row));
        SetDlgItemText(row.ids->set, m_set);
    }
    // From here Capturing finds no row, so anything needed about the capturing row has to be read
    // before this call.
    m_capturing = 0;
    m_capture.Start();
    StopCaptureInput();
}

// The raw mouse handler holds this page's pointer, so it must be removed before the page goes;
// OnDestroy does so through here.
void CHotkeysDlg::StopCaptureInput() {
    if (m_host) {
        m_host->SetRawMouseHandler(nullptr);
    }
    if (CHotKeyManager* manager = Manager()) {
        manager->RegisterRawInput(false, m_hWnd, UM_HID_LEARNT);
    }
}

void CHotkeysDlg::Load() {
    Localise();
    // The action keys are released before CanRegister is asked about them below; StoreAndRegister
    // installs them again when the page is destroyed.
    if (m_host) {
        for (const int id : kUnregisterOrder) {
            m_host->ClearHotKey(id);
        }
    }
    const auto settings = Client()->GetSettings();
    for (Row& row : m_rows) {
        row.result = settings ? ((*settings).*(row.ids->stored))() : nullptr;
        // A copy, so that captures do not alter the outcome before Apply.
        row.edited = row.result ? row.result->Clone() : nullptr;
        const bool has = HasKey(row.edited);
        EnableControl(row.ids->set, has);
        Check(row.ids->check, has);
        // Asked only for a real key; an empty row is never marked unavailable.
        row.unavailable = has && !CanRegister(row.edited);
    }
    if (settings) {
        CComboBox(GetDlgItem(kFavourites)).SetCurSel(static_cast<int>(settings->GetFavKeysMode()));
    }
    // Localise drew the rows before their keys and boxes were loaded, so they are drawn again.
    RefreshRows();
    LockPolicySettings(PolicyLocks());
}

// The keys themselves are stored and registered at the page's end.
bool CHotkeysDlg::Apply() {
    for (Row& row : m_rows) {
        // An unchecked row loses its key in the outcome but keeps `edited`, so checking it again
        // brings the key back. The clone keeps later captures out of the outcome until the next
        // Apply.
        row.result = IsChecked(row.ids->check) && HasKey(row.edited) ? row.edited->Clone() : nullptr;
    }
    const int selection = CComboBox(GetDlgItem(kFavourites)).GetCurSel();
    const auto settings = Client()->GetSettings();
    // The combo box reports -1 without a selection; the stored mode then stays.
    if (settings && selection >= 0) {
        settings->SetFavKeysMode(static_cast<std::uint32_t>(selection));
    }
    return true;
}

// A key another checked row holds cannot serve twice: one of the two would silently fail to register.
bool CHotkeysDlg::Conflicts(const Row& row, const std::shared_ptr<IHotKeyData>& key) {
    // Keys are compared by their serialised text, written under the same name "@" for both, so the
    // comparison works for every kind of key. The row itself and unchecked rows do not count.
    const std::string text = key->WriteJson("@");
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& other) {
        return &other != &row && IsChecked(other.ids->check) && other.edited && other.edited->WriteJson("@") == text;
    });
}

// A row checked without a key takes the default push-to-talk key, which goes through the check a captured key
// gets; as the row keeps a key the manager cannot register, a conflicting default is kept and shown unavailable.
LRESULT CHotkeysDlg::OnCheck(WORD, WORD id, HWND, bool& handled) {
    Row* row = RowOfCheck(id);
    if (!row) {
        handled = false;
        return 0;
    }
    const bool checked = IsChecked(row->ids->check);
    // A row that still has a key from before keeps it; only an empty one gets the default.
    if (checked && !HasKey(row->edited)) {
        const auto settings = Client()->GetSettings();
        row->edited = settings ? settings->MakeDefaultHotKeySpeak() : nullptr;
        // HasKey comes first because Conflicts dereferences the key.
        row->unavailable = HasKey(row->edited) && (Conflicts(*row, row->edited) || !CanRegister(row->edited));
    }
    EnableControl(row->ids->set, checked);
    SetDlgItemText(row->ids->text, RowText(*row));
    NotifyModified();
    return 0;
}

LRESULT CHotkeysDlg::OnFavourites(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

// A second click on the capturing row's button cancels its capture; a click on another row's moves it there.
LRESULT CHotkeysDlg::OnSet(WORD, WORD id, HWND, bool& handled) {
    Row* row = RowOfSet(id);
    if (!row) {
        handled = false;
        return 0;
    }
    // Read before RefreshRows, which resets m_capturing to 0; afterwards a second click would look
    // like a first one and start a new capture.
    const bool cancel = m_capturing == row->ids->id;
    RefreshRows();
    if (!cancel) {
        StartCapture(*row);
    }
    return 0;
}

// Expects the page at rest, as OnSet leaves it with RefreshRows; otherwise another row would keep
// its prompt and Cancel button.
void CHotkeysDlg::StartCapture(Row& row) {
    SetDlgItemText(row.ids->set, m_cancel);
    SetDlgItemText(row.ids->text, m_prompt);
    m_capturing = row.ids->id;
    m_capture.Start();
    if (m_host) {
        m_host->SetRawMouseHandler([this](UINT key, bool pressed) { OnMouseButton(key, pressed); });
    }
    if (CHotKeyManager* manager = Manager()) {
        // A learnt device key is announced to this window as UM_HID_LEARNT and handled in
        // OnHidLearnt.
        manager->RegisterRawInput(true, m_hWnd, UM_HID_LEARNT);
    }
}

void CHotkeysDlg::ShowCapture() {
    if (const Row* row = Capturing()) {
        SetDlgItemText(row->ids->text, CaptureText(m_capture.Value(), m_prompt, m_words));
    }
}

// A key that another checked row holds is refused and the row keeps its old one. A key the manager
// cannot register is taken all the same, but marked so that RowText shows the conflict.
bool CHotkeysDlg::ValidateAndStore(Row& row, const std::shared_ptr<IHotKeyData>& key) {
    if (Conflicts(row, key)) {
        return false;
    }
    row.unavailable = !CanRegister(key);
    row.edited = key->Clone();
    return true;
}

// The capture ends whether or not the key was taken.
void CHotkeysDlg::CompleteCapture(const std::shared_ptr<IHotKeyData>& key) {
    // The row is looked up and the key stored before RefreshRows, which forgets the capturing row
    // and then shows the new key. A null or empty key simply ends the capture.
    Row* row = Capturing();
    const bool stored = row && HasKey(key) && ValidateAndStore(*row, key);
    RefreshRows();
    if (stored) {
        NotifyModified();
    }
}

// Claiming all keys stops the dialog from using Tab, Enter, Escape or the arrows for navigation,
// so that they reach the button and can be captured. Outside this row's capture the button answers
// as usual.
template <int R>
LRESULT CHotkeysDlg::OnSetButtonCode(UINT, WPARAM, LPARAM, bool& handled) {
    if (m_capturing != R) {
        handled = false;
        return 0;
    }
    return DLGC_WANTALLKEYS;
}

// While its row captures, the Set button's keys build the key; what else comes in that range (characters) is
// left to the button.
template <int R>
LRESULT CHotkeysDlg::OnSetButtonKey(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    if (m_capturing != R) {
        handled = false;
    } else if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        m_capture.KeyDown(static_cast<UINT>(wParam));
        ShowCapture();
    } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        // The first key release ends the capture, with the key built so far if it is complete, or
        // with none, which leaves the row as it was.
        CompleteCapture(m_capture.CompletesOnKeyUp() ? std::make_shared<CHotKeyDataSimple>(m_capture.Value())
                                                     : nullptr);
    } else {
        handled = false;
    }
    return 0;
}

// A mouse button's release completes the capture as a key's does, through the Set button.
void CHotkeysDlg::OnMouseButton(UINT virtualKey, bool pressed) {
    const Row* row = Capturing();
    if (!row) {
        return;
    }
    if (pressed) {
        m_capture.MouseDown(virtualKey);
        ShowCapture();
    } else if (m_capture.CompletesOnMouseUp()) {
        // Posted rather than called, so that the capture ends after this handler has returned:
        // ending it removes the raw mouse handler that is running now. OnSetButtonKey does not
        // read the key code of a release, so 0 will do.
        plat::PostMessage(GetDlgItem(row->ids->set), WM_KEYUP, 0, 0);
    }
}

LRESULT CHotkeysDlg::OnHidLearnt(UINT, WPARAM, LPARAM, bool&) {
    CHotKeyManager* manager = Manager();
    // A message that arrives after the capture has ended is ignored.
    if (m_capturing != 0 && manager) {
        CompleteCapture(manager->TakeLearnedData());
    }
    return 0;
}

LRESULT CHotkeysDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    // Left unhandled so that the base page also receives WM_DESTROY.
    handled = false;
    // Capture input stops before the keys are installed again.
    StopCaptureInput();
    StoreAndRegister();
    return 0;
}

// The keys Apply kept, or, without an Apply, those Load found (so that Cancel registers them as they were), go to
// the settings and are registered again; a row without one has its key cleared.
void CHotkeysDlg::StoreAndRegister() {
    const auto settings = Client()->GetSettings();
    for (const Row& row : m_rows) {
        // An empty key is treated as none, so the settings receive null and the host clears the
        // id.
        const std::shared_ptr<IHotKeyData> key = HasKey(row.result) ? row.result : nullptr;
        if (settings) {
            ((*settings).*(row.ids->store))(key);
        }
        if (m_host && key) {
            m_host->InstallHotKey(row.ids->id, key);
        } else if (m_host) {
            m_host->ClearHotKey(row.ids->id);
        }
    }
    if (settings) {
        // The mode comes from the settings, not the combo box: Apply has already stored a new one,
        // and after Cancel the old one still stands.
        RegisterFavourites(static_cast<int>(settings->GetFavKeysMode()));
    }
}

void CHotkeysDlg::RegisterFavourites(int mode) {
    if (!m_host) {
        return;
    }
    // An empty list means that the mode uses no keys, and all nine ids are cleared. Any other list
    // must hold at least nine keys, as it is indexed from 0 to 8.
    const std::vector<std::uint32_t> keys = FavouriteKeys(mode);
    for (int i = 0; i < kFavouriteCount; ++i) {
        if (keys.empty()) {
            m_host->ClearHotKey(kFirstFavouriteHotKey + i);
        } else {
            m_host->InstallHotKey(kFirstFavouriteHotKey + i,
                                  std::make_shared<CHotKeyDataSimple>(keys[static_cast<std::size_t>(i)]));
        }
    }
}

}  // namespace NAdvOpt
