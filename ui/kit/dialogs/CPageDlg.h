#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/CSection.h"
#include "foundation/TextTables.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/tooltips/CToolTipSupport.h"

class CClient;
class IHotKeyHost;

namespace kit {
class UiThread;
}

// What a page of the options window is given: the controller, the main window (which the options window tells of
// applied settings), the UI-thread dispatcher and the main window's hot keys.
struct PageServices {
    CClient* client = nullptr;
    plat::HWND owner = nullptr;
    kit::UiThread* dispatcher = nullptr;
    // The folder the pages take program-relative files from, ending with "/"; empty for the program's own.
    std::wstring programFolder;
    // The window that registers the global hot keys; null where none does.
    IHotKeyHost* hotKeys = nullptr;
};

// The base of the options window's pages: a hidden modeless child dialog that fills its controls from the
// settings (Load), writes them back (Apply), sets its texts (Localise) and tells its parent, the options window,
// when the user changed something. Settings the company policy fixes show their controls disabled, with the lock
// text as their tooltip. Used on the UI thread.
class CPageDlg : public plat::CDialogImpl<CPageDlg>, public CToolTipSupport {
public:
    // Messages a page sends its parent.
    static constexpr plat::UINT UM_ENABLE_OK = plat::WM_USER + 0x64;
    static constexpr plat::UINT UM_MODIFIED = plat::WM_USER + 0x65;
    static constexpr plat::UINT UM_VOX_HANDSFREE = plat::WM_USER + 0x66;
    static constexpr plat::UINT UM_NAVIGATE = plat::WM_USER + 0x67;

    // A setting key of the policy and the controls it locks.
    struct PolicyLock {
        const char* key;
        std::vector<int> controls;
    };

    CPageDlg(const PageServices& services, int pageId);
    ~CPageDlg() override;
    CPageDlg(const CPageDlg&) = delete;
    CPageDlg& operator=(const CPageDlg&) = delete;

    // Makes the page window, hidden, as a child of `parent`; null when it could not be made. Made apart from the
    // constructor so that the page's own WM_INITDIALOG runs in the finished object.
    virtual plat::HWND CreatePage(plat::HWND parent) = 0;

    virtual void Load() {}
    virtual bool Apply() { return true; }
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual bool OnApply() { return Apply(); }
    virtual void Localise() {}
    virtual void OnVoxHandsfreeChanged(bool /*enabled*/) {}
    virtual void OnNavigate(int /*argument*/) {}

    int GetPageId() const { return m_pageId; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(const std::wstring& title) { m_title = title; }
    // The controls the policy locked at the last Load.
    const std::vector<plat::HWND>& LockedControls() const { return m_locked; }
    // The tooltip window of the locked controls; null while nothing locks.
    plat::HWND ToolTipWindow() const;
    // "Setting locked by admin" in the current language, as the tooltip over a locked control shows it.
    const std::wstring& LockText() const { return m_lockText; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    CClient* Client() const { return m_services.client; }
    const PageServices& Services() const { return m_services; }

    void NotifyModified();
    void NotifyVoxHandsfree(bool state);
    void NavigateTo(int pageId, int argument);

    // The section "settings" of the current language, or its sub-section `name`; null without a language.
    std::shared_ptr<LNG::CSection> SettingsSection(const char* name = nullptr) const;
    // "%name%" replaced in the template texts of the table's controls, kept as their default texts.
    void ReplaceNameInTexts(std::span<LNG::TextEntry> table);
    // The table's texts from the sub-section `name` of "settings".
    void ApplyTexts(std::span<const LNG::TextEntry> table, const char* name);
    // Reads the lock text again.
    void ReadLockText();
    // Disables the controls of every key of `locks` that the policy holds and gives them the lock tooltip; the
    // tooltip control is made only when something locks.
    void LockPolicySettings(std::span<const PolicyLock> locks);
    // Enables or disables a control; a locked one stays disabled.
    void EnableControl(int id, bool enable);
    bool IsChecked(int id) const;
    void Check(int id, bool checked);

    // The text of a section's key, or `fallback` when it is empty or there is no section.
    static std::wstring TextOf(const std::shared_ptr<LNG::CSection>& section, const char* key,
                               const std::wstring& fallback = {});

private:
    plat::LRESULT OnToolTipText(int, plat::NMHDR* header, bool& handled);

    const PageServices m_services;
    std::wstring m_title;
    const int m_pageId;
    std::wstring m_lockText;
    std::vector<plat::HWND> m_locked;
    plat::HWND m_toolTip = nullptr;
};

// A page made from the in-memory copy of dialog template N.
template <plat::WORD N>
class CPageDlgImpl : public CPageDlg {
public:
    static constexpr plat::WORD IDD = N;

    using CPageDlg::CPageDlg;

    plat::HWND CreatePage(plat::HWND parent) override {
        if (!m_template.IsValid()) {
            return nullptr;
        }
        const plat::HWND page = CreateIndirect(m_template.Get(), parent);
        if (page) {
            plat::ShowWindow(page, plat::SW_HIDE);
        }
        return page;
    }

private:
    CDlgTemplate<N> m_template;
};
