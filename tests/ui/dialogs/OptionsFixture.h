#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/dialog/DialogTemplate.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/kit/thread/UiThread.h"

class CUserSettingsWin32;

namespace test {

// A page of the options window for the window's own tests: a template of the size asked for with one edit box
// (id kBox) as its first tab stop, counting what the window calls.
class StandInPage : public CPageDlg {
public:
    static constexpr int kBox = 500;

    StandInPage(const PageServices& services, int pageId, plat::SIZE size) : CPageDlg(services, pageId), m_size(size) {}

    plat::HWND CreatePage(plat::HWND parent) override;
    void Load() override { ++loads; }
    bool Apply() override {
        ++applies;
        return true;
    }
    void Localise() override { ++localises; }
    bool OnSetActive() override { return refusesActivation ? false : (++activations, true); }
    void OnNavigate(int argument) override { navigations.push_back(argument); }
    void OnVoxHandsfreeChanged(bool enabled) override { voxStates.push_back(enabled); }
    // A change by the user.
    void Modify() { NotifyModified(); }

    int loads = 0;
    int applies = 0;
    int localises = 0;
    int activations = 0;
    bool refusesActivation = false;
    std::vector<int> navigations;
    std::vector<bool> voxStates;

private:
    plat::SIZE m_size;
    plat::DialogTemplate m_template;
};

// The options window over a recording client on the harness's UI thread, with a stand-in main window that
// records what the options window posts it. The pages come from `factory`, stand-in pages by default.
class OptionsFixture : public ::testing::Test {
protected:
    OptionsFixture();
    ~OptionsFixture() override;

    // Opens the window modally, over the main window unless `overOwner` is false; its handle once it runs.
    plat::HWND Open(bool gateway = false, bool overOwner = true);
    // The modal run's result once it ended.
    std::optional<plat::INT_PTR> Result();
    NAdvOpt::CAdvancedOptDlg& Dialog() { return *m_dialog; }
    StandInPage& Page(int id) { return *m_standIns.at(id); }
    // What the main window was posted: the message and its lParam.
    std::vector<std::pair<plat::UINT, plat::LPARAM>> Posted();
    void DestroyOwner();
    // A settings store of the recording client, loaded empty from the temporary folder.
    std::shared_ptr<CUserSettingsWin32> UseSettings();
    // Makes the language manager read languages from the folder of `files` (code and file content).
    void UseLanguages(const std::map<std::string, Json::Value>& files);

    RecordingClient m_client;
    IsolatedRoot m_folder;
    std::map<int, plat::SIZE> m_pageSizes;  // a stand-in page's template size in dialog units
    NAdvOpt::CAdvancedOptDlg::PageFactory m_factory;
    UiHarness m_ui;
    plat::HWND m_owner = nullptr;

private:
    std::map<int, std::shared_ptr<StandInPage>> m_standIns;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::unique_ptr<NAdvOpt::CAdvancedOptDlg> m_dialog;
    std::future<plat::INT_PTR> m_result;
};

// The window with the program's own pages over a settings store of the recording client.
class OptionPagesFixture : public OptionsFixture {
protected:
    OptionPagesFixture();

    // The window, showing the page `pageId`; the page's handle.
    plat::HWND OpenPage(int pageId, bool gateway = false);
    void Apply() { m_ui.Click(m_window, NAdvOpt::CAdvancedOptDlg::kApply); }
    void Close() { m_ui.Click(m_window, NAdvOpt::CAdvancedOptDlg::kCancel); }
    // A contact list whose policy object is `policy` (a JSON text).
    void UsePolicy(const std::string& policy);
    // The tooltip window the page made; null for none.
    plat::HWND ToolTipOf(plat::HWND page);
    // The pointer comes to the middle of a control of the page, as the user's does before it rests there.
    void Hover(plat::HWND page, int id);
    // The texts of a drop-down list's entries.
    std::vector<std::wstring> Entries(plat::HWND window, int id);
    // The user picks an entry of a drop-down list.
    void Choose(plat::HWND window, int id, int entry);
    // The user moves a trackbar with the arrow keys as far as `position`.
    void MoveTo(plat::HWND window, int id, int position);

    std::shared_ptr<CUserSettingsWin32> m_settings;
    plat::HWND m_window = nullptr;
};

}  // namespace test
