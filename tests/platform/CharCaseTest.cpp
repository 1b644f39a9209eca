#include <gtest/gtest.h>

#include <string>

#include "platform/system/CharCase.h"

namespace {

TEST(CharUpperW, UpperCasesEveryScriptWithSimpleMappingsOnly) {
    const struct {
        std::wstring text;
        std::wstring upper;
    } cases[] = {
        {L"acme Corp. 42", L"ACME CORP. 42"},
        {L"\u00e9t\u00e9 \u00e4\u00f6\u00fc", L"\u00c9T\u00c9 \u00c4\u00d6\u00dc"},
        {L"\u03bc\u03b1\u03c1\u03af\u03b1", L"\u039c\u0391\u03a1\u038a\u0391"},
        {L"\u043c\u043e\u0441\u043a\u0432\u0430", L"\u041c\u041e\u0421\u041a\u0412\u0410"},
        // One character stays one character.
        {L"stra\u00dfe", L"STRA\u00dfE"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        plat::CharUpperW(text);
        EXPECT_EQ(text, c.upper);
    }
}

}  // namespace
