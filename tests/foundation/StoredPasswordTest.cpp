/*
 * Checks how a password is turned into its stored text and read back, and how client ids are made.
 * Protecting binds the password to a purpose text and to the current user's key; reading reports
 * one of four forms, Protected, Unbound, Plain or Unreadable, and fills in the password except for
 * the last. Each password test opens its own IsolatedRoot first, so that keys do not carry over
 * from one test to another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/ClientUniqueId.h"
#include "foundation/StoredPassword.h"
#include "platform/system/DataProtection.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kAccount = foundation::StoredPasswordPurpose("Password");

TEST(StoredPassword, TheStoredFormHidesThePasswordAndReadsBack) {
    test::IsolatedRoot root;
    const std::string stored = foundation::ProtectStoredPassword("s3cret pässword", kAccount);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // The stored text uses only Base64 characters and can therefore stand in JSON without escapes.
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::string password;
    EXPECT_EQ(foundation::ReadStoredPassword(stored, kAccount, &password), StoredPasswordForm::Protected);
    EXPECT_EQ(password, "s3cret pässword");
    // An empty password stays an empty text instead of becoming a protected value.
    EXPECT_EQ(foundation::ProtectStoredPassword("", kAccount), "");
}

TEST(StoredPassword, AValueOpensOnlyForThePurposeItWasStoredFor) {
    test::IsolatedRoot root;
    const std::string proxy = foundation::StoredPasswordPurpose("ProxyAuthPassword", "proxy.example:3128");
    const std::string stored = foundation::ProtectStoredPassword("secret", proxy);
    // Near misses of the right purpose: another setting, no server, another port, other letter
    // case, name and server run together without a boundary, and no purpose at all.
    const std::string others[] = {
        kAccount,
        foundation::StoredPasswordPurpose("ProxyAuthPassword"),
        foundation::StoredPasswordPurpose("ProxyAuthPassword", "proxy.example:3129"),
        foundation::StoredPasswordPurpose("ProxyAuthPassword", "PROXY.example:3128"),
        foundation::StoredPasswordPurpose("ProxyAuthPasswordproxy.example:3128"),
        "",
    };
    for (const std::string& other : others) {
        // The earlier content shows that a failed read clears the output and does not merely leave
        // it alone.
        std::string password = "left over";
        EXPECT_EQ(foundation::ReadStoredPassword(stored, other, &password), StoredPasswordForm::Unreadable) << other;
        EXPECT_TRUE(password.empty());
    }
    std::string password;
    EXPECT_EQ(foundation::ReadStoredPassword(stored, proxy, &password), StoredPasswordForm::Protected);
    EXPECT_EQ(password, "secret");
}

TEST(StoredPassword, AValueProtectedWithoutAPurposeIsTakenAsAnOlderOne) {
    test::IsolatedRoot root;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(plat::CryptProtectData(std::vector<std::uint8_t>{'o', 'l', 'd'}, {}, &blob));
    std::string password;
    // The password is still delivered, but the form tells the caller that it was not bound to a
    // purpose.
    EXPECT_EQ(foundation::ReadStoredPassword(Base64Encode(blob.data(), blob.size()), kAccount, &password),
              StoredPasswordForm::Unbound);
    EXPECT_EQ(password, "old");
}

TEST(StoredPassword, TextsNotInTheProtectedFormAreOlderPlainPasswords) {
    test::IsolatedRoot root;
    // Being well-formed Base64 is not enough to count as protected, and a text that fails the
    // check is returned unchanged as the password.
    for (const char* plain : {"hunter2", "QUJDRA==", "dGVzdA", "a b", "VFZEUAEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA!"}) {
        std::string password;
        EXPECT_EQ(foundation::ReadStoredPassword(plain, kAccount, &password), StoredPasswordForm::Plain) << plain;
        EXPECT_EQ(password, plain);
    }
}

TEST(StoredPassword, AValueProtectedForAnotherUserIsUnreadable) {
    std::string stored;
    {
        // The first root must end before the second begins; each one plays a user with a key of
        // its own.
        test::IsolatedRoot first;
        stored = foundation::ProtectStoredPassword("secret", kAccount);
    }
    test::IsolatedRoot second;
    // Gives the second user a key, so the read below fails on a wrong key and not on a missing
    // one. The returned text is not needed.
    foundation::ProtectStoredPassword("this user's own key now exists", kAccount);
    std::string password = "left over";
    EXPECT_EQ(foundation::ReadStoredPassword(stored, kAccount, &password), StoredPasswordForm::Unreadable);
    EXPECT_TRUE(password.empty());
}

TEST(ClientUniqueId, IsANewUuidOrThirtyTwoDrawnDigits) {
    const std::string id = foundation::MakeClientUniqueId();
    EXPECT_EQ(id.size(), 32u);
    // The regular id uses lower-case hex digits and the fallback upper-case ones.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(foundation::MakeClientUniqueId(), id);

    const std::string fallback = foundation::MakeFallbackUniqueId(12345);
    EXPECT_EQ(fallback.size(), 32u);
    EXPECT_EQ(fallback.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The fallback depends only on the number passed in: equal numbers repeat the id, neighbouring
    // ones differ.
    EXPECT_EQ(foundation::MakeFallbackUniqueId(12345), fallback);
    EXPECT_NE(foundation::MakeFallbackUniqueId(12346), fallback);
}

}  // namespace
