/*
 * Runs the page of alert sounds, where an empty path in a sound's setting means the sound is off.
 * Once its window exists, the page makes one option per sound row, with functions that read, write
 * and play that sound's file. Clicks are offered to the options in turn until one takes them.
 * Edits stay in the option's value and check box until Apply stores them through the setter.
 */
#include "ui/dialogs/options/CSoundAlertsDlg.h"

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProgramPaths.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"

using namespace plat;

namespace NAdvOpt {

namespace {

// The folder the page services name wins; the program's own path is used only when they name none.
std::wstring FolderOf(const PageServices& services) {
    return services.programFolder.empty() ? GetProgramPath() : services.programFolder;
}

}  // namespace

// The page's window must already exist, because its handle is copied here as the owner.
CSoundAlertsDlg::COption::COption(CSoundAlertsDlg& page, const SoundAlertRow& row, Bindings bindings,
                                  std::wstring programFolder)
    : CFileTrait(std::move(bindings), page.m_hWnd, page.Client(), row.defaultFile, std::move(programFolder)),
      m_page(page),
      m_row(row) {}

void CSoundAlertsDlg::COption::Load() {
    CFileTrait::Load();
    m_page.Check(m_row.check, !m_value.empty());
    EnableButtons(!m_value.empty());
}

// The check box decides what is stored: unticked gives an empty path, although the option still
// holds its file.
std::wstring CSoundAlertsDlg::COption::GetValue() const {
    return m_page.IsChecked(m_row.check) ? CFileTrait::GetValue() : std::wstring();
}

bool CSoundAlertsDlg::COption::Change() {
    if (!CFileTrait::Change()) {
        return false;
    }
    m_page.NotifyModified();
    return true;
}

// A sound turned on without a file of its own takes the default file where it is installed, and otherwise asks for
// one; turned off, it keeps its file to offer when turned on again.
void CSoundAlertsDlg::COption::OnCheckClicked() {
    m_page.NotifyModified();
    if (!m_page.IsChecked(m_row.check)) {
        EnableButtons(false);
        return;
    }
    if (m_value.empty()) {
        m_value = ExistingDefault();
    }
    // With neither a held file nor a default one the user has to pick; if they pick none, the tick
    // is taken back so that the box never claims a sound without a file.
    if (m_value.empty() && !Change()) {
        m_page.Check(m_row.check, false);
    }
    EnableButtons(m_page.IsChecked(m_row.check) && !m_value.empty());
}

// Returning true ends the page's search, so an option must return false for any id outside its own
// row.
bool CSoundAlertsDlg::COption::OnCommand(WORD code, WORD id) {
    if (code != BN_CLICKED) {
        return false;
    }
    if (id == m_row.test) {
        m_bindings.test(m_value);
    } else if (id == m_row.change) {
        Change();
    } else if (id == m_row.check) {
        OnCheckClicked();
    } else {
        return false;
    }
    return true;
}

void CSoundAlertsDlg::COption::EnableButtons(bool enable) {
    m_page.EnableControl(m_row.test, enable);
    m_page.EnableControl(m_row.change, enable);
}

CSoundAlertsDlg::CSoundAlertsDlg(const PageServices& services) : CPageDlgImpl<398>(services, kPageId) {}

HWND CSoundAlertsDlg::CreatePage(HWND parent) {
    const HWND page = CPageDlgImpl<398>::CreatePage(parent);
    // Options are made only after the window is there, so commands sent while it is being created
    // meet an empty list.
    if (!page) {
        return nullptr;
    }
    CClient* client = Client();
    for (const SoundAlertRow& row : SoundAlertRows()) {
        const int sound = row.sound;
        // The functions capture the client pointer and the sound number by value, so the client
        // must outlive the options. Settings are fetched anew on each call: without them a write
        // does nothing and a read gives an empty path, which shows the sound as off.
        COption::Bindings bindings{
            [client, sound](const std::wstring& path) {
                if (const auto settings = client->GetSettings()) {
                    settings->SetSoundPath(sound, path);
                }
            },
            [client, sound] {
                const auto settings = client->GetSettings();
                return settings ? settings->GetSoundPath(sound) : std::wstring();
            },
            [client](const std::wstring& path) { return client->PlaySoundFile(path); },
        };
        m_options.push_back(std::make_shared<COption>(*this, row, std::move(bindings), FolderOf(Services())));
    }
    return page;
}

bool CSoundAlertsDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                           DWORD mapId) {
    using Map = MessageMap<CSoundAlertsDlg>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CSoundAlertsDlg::OnInitDialog),
        Map::OnMessage(WM_COMMAND, &CSoundAlertsDlg::OnCommand),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CSoundAlertsDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::soundAlertsPage);
    return 1;
}

LRESULT CSoundAlertsDlg::OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    const WORD code = HIWORD(wParam);
    const WORD id = LOWORD(wParam);
    for (const auto& option : m_options) {
        if (option->OnCommand(code, id)) {
            return 0;
        }
    }
    // A command that no option claims is passed on, so the base page's handlers can still see it.
    handled = false;
    return 0;
}

void CSoundAlertsDlg::Load() {
    for (const auto& option : m_options) {
        option->Load();
    }
}

// Each option is stored whether or not it changed, and an unticked one writes an empty path.
bool CSoundAlertsDlg::Apply() {
    for (const auto& option : m_options) {
        option->Store();
    }
    return true;
}

void CSoundAlertsDlg::Localise() {
    ApplyTexts(LNG::tables::soundAlertsPage, "control");
    ReadLockText();
}

}  // namespace NAdvOpt
