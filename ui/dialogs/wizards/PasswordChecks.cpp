/*
 * Judges a typed password by the basic minimum and, when the policy is forced, by its complexity
 * rules, and reduces it to a digest. The constructor settles the number in the length text, so the
 * error message and the hint quote the same one. Hashing empties the password it is given, so
 * checks that need the text must run before it.
 */
#include "ui/dialogs/wizards/PasswordChecks.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

#include "foundation/CUserSettings.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/CharCase.h"

namespace WIZARDS {
namespace {

bool HasAny(const std::wstring& text, bool (*test)(wchar_t)) {
    return std::any_of(text.begin(), text.end(), test);
}

void AppendRule(std::wstring& message, const std::wstring& rule) {
    if (!message.empty()) {
        message += L'\n';
    }
    message += rule;
    message += L';';
}

void AppendLine(std::wstring& text, const std::wstring& line) {
    if (!text.empty()) {
        text += L'\n';
    }
    text += line;
}

template <class Text>
void WipeText(Text& text) {
    if (!text.empty()) {
        // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not
        // read again; it has to run before clear(), while size() still covers the characters.
        OPENSSL_cleanse(text.data(), text.size() * sizeof(text[0]));
    }
    text.clear();
}

}  // namespace

PasswordPolicy PasswordPolicy::From(const CUserSettings& settings) {
    // The values fill the struct by position, so their order must follow its field declarations;
    // two swapped flags would still compile.
    return {settings.GetForceComplexPasswords(), settings.GetPasswordsMinLength(), settings.GetPasswordsNumber(),
            settings.GetPasswordsNonAlphaNumeric(), settings.GetPasswordsUpperAndLowerCaseLetters()};
}

PasswordChecks::PasswordChecks(const PasswordPolicy& policy, PasswordRuleTexts texts)
    : m_policy(policy), m_texts(std::move(texts)) {
    // A forced policy with minLength 8 turns "$1" into "8"; without force it becomes "4". A text
    // without the marker stays as it is.
    const std::uint32_t length = m_policy.forced ? m_policy.minLength : kBasicMinLength;
    const auto marker = m_texts.len.find(L"$1");
    if (marker != std::wstring::npos) {
        m_texts.len.replace(marker, 2, std::to_wstring(length));
    }
}

bool PasswordChecks::PassesBasicCheck(const std::wstring& oldPassword, const std::wstring& newPassword,
                                      const std::wstring& confirmation) {
    return !oldPassword.empty() && newPassword.size() >= kBasicMinLength && confirmation == newPassword;
}

bool PasswordChecks::CheckComplexity(const std::wstring& newPassword, std::wstring& message) const {
    message.clear();
    if (!m_policy.forced) {
        return true;
    }
    // A minimum of 0 means that the policy sets no length rule.
    if (m_policy.minLength != 0 && newPassword.size() < m_policy.minLength) {
        AppendRule(message, m_texts.len);
    }
    if (m_policy.number && !HasAny(newPassword, plat::IsCharDigitW)) {
        AppendRule(message, m_texts.number);
    }
    // all_of is true for an empty range, so an empty password breaks this rule as well.
    if (m_policy.nonAlphaNumeric && std::all_of(newPassword.begin(), newPassword.end(), plat::IsCharAlphaNumericW)) {
        AppendRule(message, m_texts.nonAlphaNumeric);
    }
    if (m_policy.upperAndLower &&
        (!HasAny(newPassword, plat::IsCharUpperW) || !HasAny(newPassword, plat::IsCharLowerW))) {
        AppendRule(message, m_texts.caseRule);
    }
    // With a forced minimum of 8 and a required digit, "abc" breaks two rules and leaves two lines
    // in the message, while "abcdefg1" leaves it empty and passes.
    return message.empty();
}

// Does not look at the forced flag, so the caller decides whether the hint applies.
std::wstring PasswordChecks::RulesHint() const {
    std::wstring hint;
    if (m_policy.minLength != 0) {
        AppendLine(hint, m_texts.len);
    }
    if (m_policy.number) {
        AppendLine(hint, m_texts.number);
    }
    if (m_policy.nonAlphaNumeric) {
        AppendLine(hint, m_texts.nonAlphaNumeric);
    }
    if (m_policy.upperAndLower) {
        AppendLine(hint, m_texts.caseRule);
    }
    return hint;
}

std::string PasswordChecks::HashPassword(std::wstring& password) {
    std::string utf8 = WideToUtf8(password);
    std::string hash = Md5Hex(utf8.data(), utf8.size());
    WipeText(utf8);
    WipeText(password);
    return hash;
}

void PasswordChecks::Wipe(std::wstring& text) {
    WipeText(text);
}

}  // namespace WIZARDS
