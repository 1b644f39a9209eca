/*
 * Pins down the checks a new password goes through and the hash made from it. The basic check has
 * a fixed minimum of four characters, while the complexity check, the length text and the hint
 * depend on a PasswordPolicy and one set of texts. Expected messages reuse those texts, so the
 * tests show which rules appear, in which order and with which separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/HexMd5.h"
#include "ui/dialogs/wizards/PasswordChecks.h"

namespace {

using WIZARDS::PasswordChecks;
using WIZARDS::PasswordPolicy;

// The order here is length, case, nonalphanumeric, number, but messages list length, number,
// nonalphanumeric, case. The policy's minimum replaces $1.
const WIZARDS::PasswordRuleTexts kPasswordChecksTexts{
    L"New password minimum length is $1", L"New password must contain uppercase and lowercase letters",
    L"New password must contain at least one nonalphanumeric character",
    L"New password must contain at least one number"};

TEST(PasswordChecks, BasicCheckWantsAnOldPasswordFourCharactersAndTheSameConfirmation) {
    const struct {
        std::wstring oldPassword, newPassword, confirmation;
        bool valid;
    } cases[] = {
        {L"", L"abcd", L"abcd", false},
        {L"x", L"abc", L"abc", false},
        {L"x", L"abcd", L"abcd", true},
        {L"x", L"abcd", L"ABCD", false},
        {L"x", L"abcd", L"abcde", false},
        {L"x", L"abcd", L"", false},
        {L"x", L"\u00e9\u00e9\u00e9\u00e9", L"\u00e9\u00e9\u00e9\u00e9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordChecks::PassesBasicCheck(c.oldPassword, c.newPassword, c.confirmation), c.valid)
            << c.newPassword.size();
    }
}

TEST(PasswordChecks, ComplexityComposesTheBrokenRulesInOrder) {
    const std::wstring len8 = L"New password minimum length is 8;";
    const std::wstring caseRule = kPasswordChecksTexts.caseRule + L";";
    const std::wstring number = kPasswordChecksTexts.number + L";";
    const std::wstring nonAlnum = kPasswordChecksTexts.nonAlphaNumeric + L";";
    // The first value switches the policy on; then come the minimum length and the number,
    // nonalphanumeric and case rules. Here it is off, so abcd passes although it breaks all four
    // rules.
    const PasswordPolicy off{false, 8, true, true, true};
    const PasswordPolicy caseOnly{true, 0, false, false, true};
    const PasswordPolicy lengthAndNumber{true, 8, true, false, false};
    const PasswordPolicy all{true, 8, true, true, true};
    const struct {
        PasswordPolicy policy;
        std::wstring password;
        std::wstring message;
    } cases[] = {
        {off, L"abcd", L""},
        {caseOnly, L"abcdefgh", caseRule},
        {caseOnly, L"ABCDEFGH", caseRule},
        {caseOnly, L"AbCdEfGh", L""},
        {caseOnly, L"\u00e9cole\u00c9", L""},
        {caseOnly, L"12345678", caseRule},
        {lengthAndNumber, L"abc", len8 + L"\n" + number},
        {lengthAndNumber, L"abcdefg1", L""},
        {lengthAndNumber, L"abcdefgh", number},
        {lengthAndNumber, L"abcdef1", len8},
        {all, L"Abcdefg1", nonAlnum},
        {all, L"Abcdef1!", L""},
        {all, L"\u00c9\u00e9 1234567", L""},
        {all, L"", len8 + L"\n" + number + L"\n" + nonAlnum + L"\n" + caseRule},
    };
    // In the rows above, abcdef1 has seven characters and breaks only the length rule, while
    // 12345678 has no letters and so breaks the case rule. Accented letters count as upper and
    // lower case.
    for (const auto& c : cases) {
        const PasswordChecks checks(c.policy, kPasswordChecksTexts);
        // Text left from before must be overwritten, with nothing when the password passes.
        std::wstring message = L"stale";
        EXPECT_EQ(checks.CheckComplexity(c.password, message), c.message.empty()) << c.password.size();
        EXPECT_EQ(message, c.message) << c.password.size();
    }
}

TEST(PasswordChecks, LengthTextNamesThePolicyMinimumOnlyWhenForced) {
    EXPECT_EQ(PasswordChecks(PasswordPolicy{true, 8, false, false, false}, kPasswordChecksTexts).LengthText(),
              L"New password minimum length is 8");
    // Not forced, the policy's 8 gives way to the basic check's minimum of 4.
    EXPECT_EQ(PasswordChecks(PasswordPolicy{false, 8, false, false, false}, kPasswordChecksTexts).LengthText(),
              L"New password minimum length is 4");
}

TEST(PasswordChecks, RulesHintListsTheRulesThatApplyOneALine) {
    // A minimum of 0 leaves the length line out, and unlike the complexity message the lines carry
    // no semicolon.
    const struct {
        PasswordPolicy policy;
        std::wstring hint;
    } cases[] = {
        {{true, 0, false, false, false}, L""},
        {{true, 6, false, false, false}, L"New password minimum length is 6"},
        {{true, 6, true, true, true},
         L"New password minimum length is 6\n" + kPasswordChecksTexts.number + L"\n" +
             kPasswordChecksTexts.nonAlphaNumeric + L"\n" + kPasswordChecksTexts.caseRule},
        {{true, 0, false, true, true}, kPasswordChecksTexts.nonAlphaNumeric + L"\n" + kPasswordChecksTexts.caseRule},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordChecks(c.policy, kPasswordChecksTexts).RulesHint(), c.hint);
    }
}

TEST(PasswordChecks, HashIsTheDigestOfTheWholeUtf8TextAndWipesThePassword) {
    const struct {
        std::wstring password;
        // The second row's literal is split because \xa9 followed directly by c would be read as
        // one longer hex escape.
        std::string utf8;
    } cases[] = {
        {L"abcd", "abcd"},
        {L"\u00e9cole\u00c9",
         "\xc3\xa9"
         "cole\xc3\x89"},
        {std::wstring(63, L'x') + L"y", std::string(63, 'x') + "y"},
    };
    // The last row is 64 bytes, one full MD5 block, and only its final byte is not x, so a hash
    // that dropped the end would differ.
    for (const auto& c : cases) {
        std::wstring password = c.password;
        const std::string hash = PasswordChecks::HashPassword(password);
        EXPECT_EQ(hash, Md5Hex(c.utf8.data(), c.utf8.size()));
        EXPECT_EQ(hash.size(), 32u);
        EXPECT_TRUE(password.empty());
    }
    // A fixed digest, so that this check does not lean on Md5Hex as the rows above do.
    std::wstring plain = L"abc";
    EXPECT_EQ(PasswordChecks::HashPassword(plain), "9098b617171e5464c43a69093fed6963");
}

}  // namespace
