/*
 * Checks how a loaded language and the built-in text tables together decide the texts of the
 * sign-in dialog and the menus. The fixture writes a language "de" into a temporary folder, loads
 * it through a manager and offers windows with template texts; the tests apply a table and read
 * the texts back. A text of the language wins, and where it has none the template stays, with
 * %name% replaced by the display name. For dialogs that takes two calls in a fixed order: the
 * first fills the table, the second sets the controls.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/PathText.h"
#include "foundation/TextTables.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;

constexpr const wchar_t* kDisplayName = L"talvik Acme Cloud";
constexpr const wchar_t* kPlainClass = L"TextTablesTestControl";
constexpr const wchar_t* kLinkClass = L"UrlStaticWndClass";

// The link control keeps the texts set on it apart and gives them out only through its own messages; WM_GETTEXT
// gives the text it was created with, which no test expects.
std::map<HWND, std::wstring> g_linkTexts;

// Message 1054 gives the length without the terminator. Message 1055 copies at most wParam - 1
// characters and a terminator to the buffer at lParam, so wParam counts the terminator and must be
// at least 1: with 5, "Forgot" comes back as "Forg".
LRESULT LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            g_linkTexts[hwnd] = reinterpret_cast<const wchar_t*>(lParam);
            return 1;
        case 1054:
            return static_cast<LRESULT>(g_linkTexts[hwnd].size());
        case 1055: {
            const std::wstring text = g_linkTexts[hwnd].substr(0, wParam - 1);
            std::copy(text.c_str(), text.c_str() + text.size() + 1, reinterpret_cast<wchar_t*>(lParam));
            return static_cast<LRESULT>(text.size());
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The fixture's constructor runs for each test, so a class that is already registered in the
// process is left as it is.
void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASS windowClass;
    if (!GetClassInfo(name, &windowClass)) {
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = name;
        RegisterClass(&windowClass);
    }
}

// A language "de" with the given sections, loaded into a manager.
class TextTables : public ::testing::Test {
protected:
    // The classes must exist before the first window is created, and the folder before Load writes
    // the language into it.
    TextTables() {
        Register(kPlainClass, DefWindowProc);
        Register(kLinkClass, LinkProc);
        std::filesystem::create_directory(m_folder / "Lng");
    }
    // Destroying the dialog takes its child controls with it. The link texts outlive the fixture,
    // so they are cleared here; a later window with the same handle value would otherwise begin
    // with an old text.
    ~TextTables() override {
        if (m_dialog) {
            DestroyWindow(m_dialog);
        }
        g_linkTexts.clear();
    }

    // Writes the sections as the language "de", builds a new manager on the folder and selects
    // that language. A further call replaces both the language and the manager, so a reference
    // from an earlier call must not be used after it.
    LNG::CLanguageMngWin32& Load(const Json::Value& sections) {
        test::WriteLanguageFile(m_folder / "Lng" / "de", test::LanguageJson("Deutsch", {}, sections));
        m_manager =
            std::make_unique<LNG::CLanguageMngWin32>(foundation::PathToText(m_folder / "Lng"), &m_client, kDisplayName);
        std::wstring code = L"de";
        EXPECT_TRUE(m_manager->SetLanguage(code));
        return *m_manager;
    }

    // Made on first use, so AddControl has a parent in whatever order a test builds its controls.
    HWND Dialog() {
        if (!m_dialog) {
            m_dialog = CreateWindowEx(0, kPlainClass, L"Sign in", WS_POPUP, 0, 0, 300, 200, nullptr, 0, nullptr);
        }
        return m_dialog;
    }
    // For a child window the menu argument of CreateWindowEx carries the control id.
    HWND AddControl(int id, const wchar_t* text, const wchar_t* className = kPlainClass) {
        return CreateWindowEx(0, className, text, WS_CHILD, 0, 0, 10, 10, Dialog(), static_cast<UINT_PTR>(id), nullptr);
    }
    // The creation text differs from the one set afterwards, so code that reads the link by
    // WM_GETTEXT shows up with "wrong text". SetWindowText reaches LinkProc, which keeps the real
    // text.
    HWND AddLink(int id, const wchar_t* text) {
        HWND link = AddControl(id, L"wrong text", kLinkClass);
        SetWindowText(link, text);
        return link;
    }

    test::TempFolder m_folder;
    test::RecordingClient m_client;
    std::unique_ptr<LNG::CLanguageMngWin32> m_manager;
    HWND m_dialog = nullptr;
};

TEST_F(TextTables, SignInTableSetsTheControlsADialogHasAndKeepsNamedTemplateTextsWhereTheLanguageHasNone) {
    Json::Value sections;
    sections["login"]["username"] = "Benutzername";
    sections["login"]["password"] = "Passwort";
    sections["login"]["network"] = "Netzwerk";
    auto& manager = Load(sections);
    // No control 1329 (the network choice); 1011 is the link control.
    HWND user = AddControl(1096, L"User name");
    HWND password = AddControl(1098, L"Password");
    HWND forgot = AddLink(1011, L"Forgot your %name% password?");
    HWND autoLogin = AddControl(1003, L"Sign in to %name% automatically");
    HWND autoStart = AddControl(1006, L"Start with the computer");

    // Taken by value, because replacing names writes into the entries' defaultText and the shared
    // table must stay empty for other users.
    auto table = LNG::tables::loginDialog;
    // Has to run before ApplyDialogTexts: it puts the display name into the template texts and
    // keeps the results in the table, where the second call finds them. Control 1003 has no text
    // in "login", so its template with the name filled in is shown.
    manager.ReplaceNameInDialogTexts(Dialog(), table);
    EXPECT_EQ(g_linkTexts[forgot], L"Forgot your %name% password?") << "replacing names leaves the controls alone";
    manager.ApplyDialogTexts(Dialog(), table, *manager.GetSection("login"));

    EXPECT_EQ(GetWindowText(user), L"Benutzername");
    EXPECT_EQ(GetWindowText(password), L"Passwort");
    EXPECT_EQ(g_linkTexts[forgot], L"Forgot your talvik Acme Cloud password?");
    EXPECT_EQ(GetWindowText(autoLogin), L"Sign in to talvik Acme Cloud automatically");
    EXPECT_EQ(GetWindowText(autoStart), L"Start with the computer");
    EXPECT_EQ(table[2].defaultText, L"") << "the missing control's entry stays empty";
    EXPECT_EQ(LNG::tables::loginDialog[4].defaultText, L"") << "the test worked on a copy";
}

TEST_F(TextTables, DialogTextsIgnoreANullDialog) {
    auto& manager = Load(Json::Value(Json::objectValue));
    auto table = LNG::tables::loginDialog;
    // Without a dialog there is no control to read or set, so both calls must return and leave the
    // table entry empty.
    manager.ReplaceNameInDialogTexts(nullptr, table);
    manager.ApplyDialogTexts(nullptr, table, *manager.GetSection("login"));
    EXPECT_EQ(table[0].defaultText, L"");
}

// The tray menu: its own item "Tray" in a root menu, with the status choice as its first popup.
struct TrayMenu {
    // The popup "Status" goes in first, so position 0 of the tray menu is the status choice; the
    // tests read it by position because a popup has no command id here.
    TrayMenu() {
        AppendMenu(choice, MF_STRING, 32780, L"Online");
        AppendMenu(choice, MF_STRING, 32784, L"Busy on %name%");
        AppendMenu(tray, MF_POPUP, reinterpret_cast<UINT_PTR>(choice), L"Status");
        AppendMenu(tray, MF_STRING, 32782, L"Show");
        AppendMenu(tray, MF_STRING, 32783, L"Hide");
        AppendMenu(tray, MF_STRING, 57665, L"Exit %name%");
        AppendMenu(root, MF_POPUP, reinterpret_cast<UINT_PTR>(tray), L"Tray");
    }
    // DestroyMenu also destroys the submenus, so tray and choice must not be destroyed separately.
    ~TrayMenu() { DestroyMenu(root); }

    // The members are initialised before the constructor's body runs, so the three handles exist
    // when the items are appended.
    HMENU root = CreatePopupMenu();
    HMENU tray = CreatePopupMenu();
    HMENU choice = CreatePopupMenu();
};

TEST_F(TextTables, TrayMenuKeepsItsOwnTextAndItsItemsTakeTheTraySection) {
    Json::Value sections;
    sections["menu"]["tray"]["status"] = "Zustand";
    sections["menu"]["tray"]["show"] = "Zeigen";
    sections["menu"]["tray"]["hide"] = "Verbergen";
    sections["menu"]["select_status"]["online"] = "Erreichbar";
    // A trap: if the tray table had an entry for the popup itself, this text would replace "Tray".
    sections["menu"]["tray"]["root"] = "must not be used";
    auto& manager = Load(sections);
    TrayMenu menu;
    const auto section = manager.GetSection("menu");

    // Both tables work on the first popup of the menu they are given. The tray items are therefore
    // reached from the root, and the status items from the tray menu.
    manager.ApplyMenuTexts(menu.root, *section, LNG::tables::trayMenu, nullptr);
    manager.ApplyMenuTexts(menu.tray, *section, LNG::tables::statusChoiceMenu, nullptr);

    EXPECT_EQ(GetMenuString(menu.root, 0, MF_BYPOSITION), L"Tray");
    EXPECT_EQ(GetMenuString(menu.tray, 0, MF_BYPOSITION), L"Zustand");
    EXPECT_EQ(GetMenuString(menu.tray, 32782, MF_BYCOMMAND), L"Zeigen");
    EXPECT_EQ(GetMenuString(menu.tray, 32783, MF_BYCOMMAND), L"Verbergen");
    EXPECT_EQ(GetMenuString(menu.tray, 57665, MF_BYCOMMAND), L"Exit talvik Acme Cloud");
    EXPECT_EQ(GetMenuString(menu.choice, 32780, MF_BYCOMMAND), L"Erreichbar");
    EXPECT_EQ(GetMenuString(menu.choice, 32784, MF_BYCOMMAND), L"Busy on talvik Acme Cloud");
}

TEST_F(TextTables, MainMenuPopupsTakeTheirRootTextsOrKeepTheirNamedTemplates) {
    Json::Value sections;
    sections["menu"]["status"]["root"] = "&Zustand";
    sections["menu"]["status"]["exit"] = "Beenden";
    auto& manager = Load(sections);
    HMENU bar = CreatePopupMenu();
    const wchar_t* titles[] = {L"&Status", L"%name% &View", L"&Tools", L"&Help"};
    // The popups share the command id 57665, so the text must be set inside the right submenu: the
    // one under "status" turns into "Beenden", the one in the last popup keeps "E&xit".
    for (const wchar_t* title : titles) {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 57665, L"E&xit");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
    }

    manager.ApplyMenuTexts(bar, *manager.GetSection("menu"), LNG::tables::mainMenu, nullptr);

    EXPECT_EQ(GetMenuString(bar, 0, MF_BYPOSITION), L"&Zustand");
    EXPECT_EQ(GetMenuString(bar, 1, MF_BYPOSITION), L"talvik Acme Cloud &View");
    EXPECT_EQ(GetMenuString(GetSubMenu(bar, 0), 57665, MF_BYCOMMAND), L"Beenden");
    EXPECT_EQ(GetMenuString(GetSubMenu(bar, 3), 57665, MF_BYCOMMAND), L"E&xit");
    DestroyMenu(bar);
}

TEST_F(TextTables, AnAcceleratorsLetterBecomesTheMnemonicOnlyWhenTheItemHasNone) {
    constexpr BYTE kVirtual = FVIRTKEY | FCONTROL;
    constexpr WORD kF5 = 0x74;  // the code of the character 't'
    struct Case {
        const char* text;
        BYTE flags;
        WORD key;
        const wchar_t* expected;
    };
    // A virtual key looks for exactly the character with its code, while a character key also
    // tries the capital. The key 0x74 must not be taken for the 't' in "Settings". A double
    // ampersand is a literal one and no mnemonic, so "Fish && Chips" still gets one, whereas
    // "E&xit" keeps the one it has. A letter that does not occur, like 'Q' in "Online", adds
    // nothing.
    const Case cases[] = {
        {"Show", kVirtual, 'S', L"&Show"},
        {"Hide Window", kVirtual, 'W', L"Hide &Window"},
        {"Hide window", kVirtual, 'W', L"Hide window"},  // a virtual key stands for the capital alone
        {"Hide window", 0, 'w', L"Hide &window"},
        {"Hide Window", 0, 'w', L"Hide &Window"},  // a character key upper-cased
        {"Load 2", kVirtual, '2', L"Load &2"},
        {"Settings", kVirtual, kF5, L"Settings"},
        {"E&xit", kVirtual, 'E', L"E&xit"},
        {"Fish && Chips", kVirtual, 'C', L"Fish && &Chips"},
        {"Fish && Chips", kVirtual, 'F', L"&Fish && Chips"},
        {"Online", kVirtual, 'Q', L"Online"},
    };
    for (const auto& c : cases) {
        Json::Value sections;
        sections["menu"]["tray"]["show"] = c.text;
        // Each case gets its own language and its own menu, since a mnemonic left from the case
        // before would keep the next one from being set.
        auto& manager = Load(sections);
        TrayMenu menu;
        const LNG::CLanguageMngWin32::AcceleratorMap accelerators{{32782, ACCEL{c.flags, c.key, 32782}}};
        manager.ApplyMenuTexts(menu.root, *manager.GetSection("menu"), LNG::tables::trayMenu, &accelerators);
        EXPECT_EQ(GetMenuString(menu.tray, 32782, MF_BYCOMMAND), c.expected) << c.text;
        EXPECT_EQ(GetMenuString(menu.tray, 32783, MF_BYCOMMAND), L"Hide") << "an item without accelerator";
    }
}

}  // namespace
