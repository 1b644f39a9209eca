#pragma once

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/support/RecordingClient.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"

namespace test {

// Settings whose debug-status switch a test sets.
class RowSettings : public CUserSettingsWin32 {
public:
    RowSettings() : CUserSettingsWin32(nullptr, L"", L"") {}
    bool GetDebugStatus() const override { return debugStatus; }

    bool debugStatus = false;
};

// A row renderer over the recording client with the program's own images, the history on, status names "Offline"
// and "Status <n>", and a channel status text "Channel <name>".
// Its parts are public, so that the tables' cases may make their items.
class ContactRowsFixture : public ::testing::Test {
public:
    ContactRowsFixture();

    CContactDrawing& Drawing();
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, int status = 2);
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name);

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    RecordingClient m_client;
    std::shared_ptr<RowSettings> m_settings = std::make_shared<RowSettings>();
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo;
    CAnimationSource m_icons;
    int m_releases = 0;

private:
    std::unique_ptr<CContactDrawing> m_drawing;
};

}  // namespace test
