#pragma once

#include <cstdint>
#include <string>

class CUserSettings;

namespace WIZARDS {

// The company's password policy as the settings hold it.
struct PasswordPolicy {
    bool forced = false;
    std::uint32_t minLength = 0;
    bool number = false;
    bool nonAlphaNumeric = false;
    bool upperAndLower = false;

    static PasswordPolicy From(const CUserSettings& settings);
};

// The rule texts of the password page as the localisation gives them; "len" still holds its "$1".
struct PasswordRuleTexts {
    std::wstring len;
    std::wstring caseRule;
    std::wstring nonAlphaNumeric;
    std::wstring number;
};

// What the password page checks before it sends anything: the three fields, the policy's complexity rules with
// their composed message, and the reduction of a typed password to the digest the service verifies. Letters,
// digits and case are told by Unicode's tables, never by the locale the program started in.
class PasswordChecks {
public:
    // The fewest characters a new password has unless the policy asks for more.
    static constexpr std::uint32_t kBasicMinLength = 4;

    PasswordChecks(const PasswordPolicy& policy, PasswordRuleTexts texts);

    // The old password is typed, the new one has more than three characters and the confirmation is the same text.
    static bool PassesBasicCheck(const std::wstring& oldPassword, const std::wstring& newPassword,
                                 const std::wstring& confirmation);

    // True when the policy is not forced or `newPassword` keeps every rule it sets; else false with one line
    // "<rule>;" for each broken rule in `message`.
    bool CheckComplexity(const std::wstring& newPassword, std::wstring& message) const;

    // The rules the forced policy sets, one a line, for the page's hint label.
    std::wstring RulesHint() const;

    // The "len" text with the length that applies.
    const std::wstring& LengthText() const { return m_texts.len; }
    const PasswordPolicy& GetPolicy() const { return m_policy; }

    // The MD5 digest of the password's UTF-8 form in lower-case hexadecimal; `password` and the UTF-8 copy are wiped.
    static std::string HashPassword(std::wstring& password);
    // Overwrites the text's characters, then empties it.
    static void Wipe(std::wstring& text);

private:
    PasswordPolicy m_policy;
    PasswordRuleTexts m_texts;
};

}  // namespace WIZARDS
