/*
 * Gives a test client a settings store of its own, filled by writing JSON to the store's file and
 * having it read again.
 */
#include "tests/audio/ClientSettings.h"

#include <json/value.h>

#include <filesystem>

#include "foundation/PathText.h"
#include "tests/support/FileBytes.h"

namespace test {

ClientSettings::ClientSettings(RecordingClient& client)
    : m_store(std::make_shared<CUserSettingsWin32>(client.GetLog(), L"OrvanTeam", L"OrvanTeam")) {
    client.SetResult("GetSettings", m_store);
}

void ClientSettings::Load(std::string_view json) {
    // The file has to be written before Load reads it, and its folder may not exist yet.
    const std::filesystem::path file = foundation::PathFromText(m_store->GetSettingsFilePath());
    std::filesystem::create_directories(file.parent_path());
    WriteFileBytes(file, json);
    m_store->Load(L"", Json::Value());
}

}  // namespace test
