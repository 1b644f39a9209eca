/*
 * Checks the lines that LogToClient and LogTagToClient leave in a client's own log: level letter,
 * timestamp, optional tag in parentheses, formatted text and a closing CR LF. A RecordingClient
 * keeps the entries, and OnlyLine passes the single one to regex_match, which has to cover the
 * whole line.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/ClientLog.h"
#include "tests/support/RecordingClient.h"

namespace {

std::wstring OnlyLine(test::RecordingClient& client) {
    const auto entries = client.Log().Entries();
    EXPECT_EQ(entries.size(), 1u);
    // A failed size check does not stop the test, so an empty log must not reach front().
    return entries.empty() ? std::wstring() : entries.front().line;
}

TEST(ClientLog, LogToClientWritesAnUntaggedLineThroughTheClientsLogger) {
    test::RecordingClient client;
    LogToClient(&client, 2, L"Failed to get contact list (%s)", std::wstring(L"timeout"));
    const std::wregex line(
        LR"(\[e\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Failed to get contact list \(timeout\)\r\n)");
    EXPECT_TRUE(std::regex_match(OnlyLine(client), line));
    EXPECT_EQ(client.Log().Entries().front().level, 2);
}

TEST(ClientLog, LogTagToClientPutsTheTagInParentheses) {
    test::RecordingClient client;
    LogTagToClient(&client, L"CONNECTION", 0, L"Location update has finished, succeeded: %d", 1);
    const std::wregex line(
        LR"(\[i\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \(CONNECTION\) Location update has finished, succeeded: 1\r\n)");
    EXPECT_TRUE(std::regex_match(OnlyLine(client), line));
}

TEST(ClientLog, ANullClientLogsNothingEvenWithADefaultLogger) {
    test::RecordingClient client;
    // Without a default logger the null-client calls below could not show that they avoid it.
    ASSERT_EQ(CLogger::Default(), client.GetLog());
    LogToClient(nullptr, 2, L"lost %d", 1);
    LogTagToClient(nullptr, L"MESSAGING", 2, L"lost %d", 2);
    EXPECT_TRUE(client.Log().Entries().empty());
    EXPECT_EQ(foundation::ClientLogger(nullptr), nullptr);
}

}  // namespace
