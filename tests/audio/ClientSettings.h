#pragma once

#include <memory>
#include <string_view>

#include "foundation/CUserSettingsWin32.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace test {

// A real settings store in a root folder of its own, given by a test client's GetSettings, for the audio parts that
// read their settings through the controller.
class ClientSettings {
public:
    explicit ClientSettings(RecordingClient& client);

    // Reads the store again from a settings file holding `json`, say {"BufferMargin": 300}.
    void Load(std::string_view json);
    CUserSettingsWin32& Store() { return *m_store; }

private:
    IsolatedRoot m_root;
    std::shared_ptr<CUserSettingsWin32> m_store;
};

}  // namespace test
