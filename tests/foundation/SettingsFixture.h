#pragma once

#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/StartOptions.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

// A test with its own root folder (so its settings, registry and key live apart from every other test's), a log
// that records, and the start options cleared when it ends.
class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture() { m_logger.AddDevice(m_sink); }
    ~SettingsFixture() override {
        foundation::SetInstanceName(L"");
        foundation::SetTempFolderOption(L"");
    }

    std::unique_ptr<CUserSettingsWin32> MakeStore(std::wstring_view folderName = L"OrvanTeam") {
        return std::make_unique<CUserSettingsWin32>(&m_logger, folderName, L"OrvanTeam");
    }
    // A store loaded from its file, as the controller makes it.
    std::unique_ptr<CUserSettingsWin32> LoadedStore() {
        auto store = MakeStore();
        store->Load(L"", Json::Value());
        return store;
    }

    std::filesystem::path SettingsFolder() const { return m_root / "config" / "OrvanTeam"; }
    std::filesystem::path SettingsFile() const { return SettingsFolder() / "talvik.config"; }

    // Writes the settings file, making its folder first.
    void WriteSettings(std::string_view bytes) {
        std::filesystem::create_directories(SettingsFolder());
        test::WriteFileBytes(SettingsFile(), bytes);
    }
    // The settings file parsed; a failed test when it is no JSON object.
    Json::Value ReadSettings() const {
        std::string text = test::ReadFileBytes(SettingsFile());
        EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "the file begins with a byte-order mark";
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        EXPECT_TRUE(reader->parse(text.data() + 3, text.data() + text.size(), &root, nullptr)) << text;
        EXPECT_TRUE(root.isObject());
        return root;
    }
    // Whether the store is modified: only then does a save write the file (the save clears the flag).
    bool WasModified(CUserSettingsWin32& store) {
        std::filesystem::remove(SettingsFile());
        EXPECT_TRUE(store.Save(L""));
        return std::filesystem::exists(SettingsFile());
    }
    static Json::Value Policy(const std::string& text) {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) << text;
        return root;
    }

    test::IsolatedRoot m_root;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    CLogger m_logger;
};
