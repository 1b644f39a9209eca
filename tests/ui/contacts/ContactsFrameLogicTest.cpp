/*
 * Checks two text helpers of the contacts window against tables of cases: one turns a search
 * field's content and selection into the text to search for, the other splits a gateway text into
 * headings and key-value lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/contacts/frame/GatewayLines.h"
#include "ui/contacts/frame/SearchText.h"

namespace {

using contactsui::GatewayLine;

TEST(SearchText, IsTheFirst98CharactersFoldedUnlessTheWholeTextIsSelected) {
    struct Case {
        std::wstring field;
        std::size_t start;
        std::size_t end;
        std::wstring search;
    };
    // One character past the limit: unselected it is cut to 98, while a selection from 0 to 99
    // still counts as the whole text.
    const std::wstring a99(99, L'a');
    for (const Case& c : {
             Case{L"BoB", 0, 0, L"bob"},
             Case{L"BoB", 3, 3, L"bob"},
             Case{L"BoB", 0, 3, L""},
             Case{L"BoB", 3, 0, L""},  // selected backwards
             Case{L"BoB", 0, 2, L"bob"},
             Case{L"BoB", 1, 3, L"bob"},
             Case{L"ÄÖ", 0, 0, L"äö"},
             Case{std::wstring(98, L'A'), 0, 0, std::wstring(98, L'a')},
             Case{a99, 0, 0, std::wstring(98, L'a')},
             Case{a99, 0, 99, L""},
             Case{L"", 0, 0, L""},
         }) {
        SCOPED_TRACE(c.field.size());
        EXPECT_EQ(contactsui::SearchTextOf(c.field, c.start, c.end), c.search);
    }
}

TEST(GatewayLines, ALineWithATabIsAKeyAndItsValueAndAnyOtherAHeading) {
    struct Case {
        std::wstring text;
        std::vector<GatewayLine> lines;
    };
    // Only the first tab of a line splits it, so "Key\tA\tB" keeps "A\tB" as its value. A trailing
    // newline adds an empty heading, but an empty text has no lines at all.
    for (const Case& c : {
             Case{L"", {}},
             Case{L"Gateway", {{true, L"Gateway", L""}}},
             Case{L"Gateway\nPort\tCOM3", {{true, L"Gateway", L""}, {false, L"Port", L"COM3"}}},
             Case{L"Key\tA\tB\n", {{false, L"Key", L"A\tB"}, {true, L"", L""}}},
             Case{L"\tonly value", {{false, L"", L"only value"}}},
         }) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(contactsui::SplitGatewayText(c.text), c.lines);
    }
}

}  // namespace
