/*
 * Checks how the settings store keeps the account password and the proxy password in its file. The
 * tests either let a store write the file or write the JSON themselves, then load a fresh store
 * over it and compare what the getters return. A value that cannot be opened comes back empty and
 * leaves a line in the log, which m_sink counts. The proxy password is bound to the proxy server
 * text as well as to its setting, so the same value stops opening when ProxyServer changes.
 */
#include <gtest/gtest.h>
#include <json/writer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/StoredPassword.h"
#include "platform/system/DataProtection.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using SettingsSecretsTest = SettingsFixture;

TEST_F(SettingsSecretsTest, AProtectedPasswordOpensOnlyInItsOwnSettingAndForItsOwnProxy) {
    {
        // The store must be gone before ReadSettings runs: the block ends its life, and the file
        // is read only after that.
        auto store = LoadedStore();
        store->SetPassword(L"account-s3cret");
        store->SetProxyServer("proxy.example:3128");
        store->SetProxyAuthPassword("proxy-s3cret");
    }
    const Json::Value saved = ReadSettings();
    struct Case {
        const char* proxyServer;
        const char* password;
        const char* proxyPassword;
    };
    // Whoever can change the file must not get the account's password sent to a proxy of theirs, nor the proxy's
    // password sent to another proxy.
    const Case cases[] = {
        {"attacker.example:3128", "", "Password"},
        {"attacker.example:3128", "", "ProxyAuthPassword"},
        {"proxy.example:8080", "", "ProxyAuthPassword"},
        {"proxy.example:3128", "ProxyAuthPassword", ""},
    };
    for (const Case& c : cases) {
        Json::Value file = saved;
        file["ProxyServer"] = c.proxyServer;
        // An empty name in the case stands for an empty setting, so each file carries exactly one
        // protected value in a place or beside a server it was not made for.
        file["Password"] = *c.password ? saved[c.password] : Json::Value("");
        file["ProxyAuthPassword"] = *c.proxyPassword ? saved[c.proxyPassword] : Json::Value("");
        WriteSettings(Json::writeString(Json::StreamWriterBuilder(), file));
        auto store = LoadedStore();
        EXPECT_EQ(store->GetPassword(), L"") << c.proxyServer << " " << c.password;
        EXPECT_EQ(store->GetProxyAuthPassword(), "") << c.proxyServer << " " << c.proxyPassword;
    }
    // One misplaced value per case gives four lines for four cases; the empty settings must add
    // none.
    EXPECT_EQ(m_sink->Count(L"was protected for another user or another purpose"), std::size(cases));

    // The untouched file still opens, which shows that the refusals above come from the edits and
    // not from a failed save.
    WriteSettings(Json::writeString(Json::StreamWriterBuilder(), saved));
    auto store = LoadedStore();
    EXPECT_EQ(store->GetPassword(), L"account-s3cret");
    EXPECT_EQ(store->GetProxyAuthPassword(), "proxy-s3cret");
}

TEST_F(SettingsSecretsTest, APasswordProtectedWithoutAPurposeIsReadOnceAndStoredBoundToItsPurpose) {
    const auto unbound = [](std::string_view password) {
        std::vector<std::uint8_t> blob;
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a string
        // cannot do.
        EXPECT_TRUE(plat::CryptProtectData({reinterpret_cast<const std::uint8_t*>(password.data()), password.size()},
                                           {}, &blob));
        return Base64Encode(blob.data(), blob.size());
    };
    WriteSettings(R"({"ProxyServer":"proxy.example:3128","Password":")" + unbound("older-pw") +
                  R"(","ProxyAuthPassword":")" + unbound("older-proxy") + R"("})");
    auto store = LoadedStore();
    EXPECT_EQ(store->GetPassword(), L"older-pw");
    EXPECT_EQ(store->GetProxyAuthPassword(), "older-proxy");
    // The file is read only after this check, since the old unbound values would make the
    // comparisons below meaningless.
    ASSERT_TRUE(WasModified(*store)) << "the values are written again in the bound form";

    const Json::Value written = ReadSettings();
    std::string password;
    EXPECT_EQ(foundation::ReadStoredPassword(written["Password"].asString(),
                                             foundation::StoredPasswordPurpose("Password"), &password),
              StoredPasswordForm::Protected);
    EXPECT_EQ(password, "older-pw");
    EXPECT_EQ(foundation::ReadStoredPassword(
                  written["ProxyAuthPassword"].asString(),
                  foundation::StoredPasswordPurpose("ProxyAuthPassword", "proxy.example:3128"), &password),
              StoredPasswordForm::Protected);
    EXPECT_EQ(password, "older-proxy");
}

TEST_F(SettingsSecretsTest, AKeyFileOpenToOthersIsRefusedInTheLogAndItsPasswordsAreNotRead) {
    {
        auto store = LoadedStore();
        store->SetPassword(L"s3cret");
    }
    const auto key = m_root / "state" / "talvik" / "data-protection.key";
    // The add option keeps the owner's bits. The key exists already, because the first store had a
    // password to protect.
    std::filesystem::permissions(key, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    auto store = LoadedStore();
    EXPECT_EQ(store->GetPassword(), L"");
    EXPECT_EQ(m_sink->Count(L"Data protection: the key " + key.wstring() + L" is open to others"), 1u);
}

}  // namespace
