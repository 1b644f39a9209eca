#include <gtest/gtest.h>

#include <string>

#include "foundation/ClientUniqueId.h"
#include "foundation/StoredPassword.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(StoredPassword, TheStoredFormHidesThePasswordAndReadsBack) {
    test::IsolatedRoot root;
    const std::string stored = foundation::ProtectStoredPassword("s3cret pässword");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::string password;
    EXPECT_EQ(foundation::ReadStoredPassword(stored, &password), StoredPasswordForm::Protected);
    EXPECT_EQ(password, "s3cret pässword");
    EXPECT_EQ(foundation::ProtectStoredPassword(""), "");
}

TEST(StoredPassword, TextsNotInTheProtectedFormAreOlderPlainPasswords) {
    test::IsolatedRoot root;
    for (const char* plain : {"hunter2", "QUJDRA==", "dGVzdA", "a b", "VFZEUAEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA!"}) {
        std::string password;
        EXPECT_EQ(foundation::ReadStoredPassword(plain, &password), StoredPasswordForm::Plain) << plain;
        EXPECT_EQ(password, plain);
    }
}

TEST(StoredPassword, AValueProtectedForAnotherUserIsUnreadable) {
    std::string stored;
    {
        test::IsolatedRoot first;
        stored = foundation::ProtectStoredPassword("secret");
    }
    test::IsolatedRoot second;
    foundation::ProtectStoredPassword("this user's own key now exists");
    std::string password = "left over";
    EXPECT_EQ(foundation::ReadStoredPassword(stored, &password), StoredPasswordForm::Unreadable);
    EXPECT_TRUE(password.empty());
}

TEST(ClientUniqueId, IsANewUuidOrThirtyTwoDrawnDigits) {
    const std::string id = foundation::MakeClientUniqueId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(foundation::MakeClientUniqueId(), id);

    const std::string fallback = foundation::MakeFallbackUniqueId(12345);
    EXPECT_EQ(fallback.size(), 32u);
    EXPECT_EQ(fallback.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(foundation::MakeFallbackUniqueId(12345), fallback);
    EXPECT_NE(foundation::MakeFallbackUniqueId(12346), fallback);
}

}  // namespace
