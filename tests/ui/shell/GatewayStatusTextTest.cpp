/*
 * Compares the whole status text of the radio gateway, tabs and line breaks included, with the
 * text expected for each state in a table.
 */
#include <gtest/gtest.h>

#include "ui/shell/frame/GatewayStatusText.h"

namespace {

struct Case {
    const char* what;
    shell::GatewayStatus status;
    const wchar_t* expected;
};

// The up time is in seconds: 125 is 2 * 60 + 5, shown as 0:02:05, and 90061 is 86400 + 3600 + 60 +
// 1, shown as 1d 1:01:01. An empty mode keeps its label.
const Case kCases[] = {
    {"both sides waiting, up for a few minutes",
     {125, {L"COM", 3, false, false}, {L"VOX", 4, false, false}, 2, false, false},
     L"Radio Gateway\n\nUp time:\t0:02:05\nTX\n\nMode:\tCOM\nReceived:\t3\nQueued:\t2\nStatus:\twaiting"
     L"\nReceiving:\tno\nRX\n\nMode:\tVOX\nProcessed:\t4\nStatus:\twaiting\nSending:\tno"},
    {"a day and more, transmitting while receiving a message, the receive side without its interface",
     {90061, {L"CM108", 12, false, true}, {L"", 0, true, true}, 0, true, true},
     L"Radio Gateway\n\nUp time:\t1d 1:01:01\nTX\n\nMode:\tCM108\nReceived:\t12\nQueued:\t0\nStatus:\tactive"
     L"\nReceiving:\tyes\nRX\n\nMode:\t\nProcessed:\t0\nStatus:\tfailed\nSending:\tyes"},
};

TEST(GatewayStatusText, NamesTheUpTimeAndBothSidesModesCountsAndStates) {
    for (const Case& c : kCases) {
        EXPECT_EQ(shell::BuildGatewayStatusText(c.status), c.expected) << c.what;
    }
}

}  // namespace
