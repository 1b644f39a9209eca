/*
 * Exercises the recording client that tests pass where a CClient is expected. Each recorded call
 * enters one journal under its operation's name with its arguments, and is answered by a handler,
 * by a value set beforehand or by a default. Look-ups go by name with spelled-out types, or by
 * member pointer, which supplies the types. A type mismatch is reported as a nonfatal test
 * failure, so those cases catch the failure and then check what came back.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "foundation/ClientLog.h"
#include "tests/support/RecordingClient.h"

namespace {

TEST(RecordingClient, CountsCallsAndKeepsTheLastArguments) {
    test::RecordingClient client;
    EXPECT_EQ(client.Calls("SetStatus"), 0u);

    client.SetStatus({L"lunch", 4}, true, false);
    // Differs from the first call in each argument, so a look-up that returned the first call's
    // values would fail below.
    client.SetStatus({L"", 2}, false, true);

    EXPECT_EQ(client.Calls("SetStatus"), 2u);
    const auto [status, send, remember] = client.LastArgs<CStatusRecord, bool, bool>("SetStatus");
    EXPECT_EQ(status.text, L"");
    EXPECT_EQ(status.code, 2);
    EXPECT_FALSE(send);
    EXPECT_TRUE(remember);
}

TEST(RecordingClient, AnswersTheSetResultElseADefault) {
    test::RecordingClient client;
    EXPECT_EQ(client.GetUsername(), "");
    // The default is a default-made value of the operation's return type, which for a device means
    // id -1 and not 0.
    EXPECT_EQ(client.GetPlaybackDevice().id, -1);
    EXPECT_EQ(client.GetSessionState(), SessionState::Initial);

    client.SetResult("GetUsername", std::string("alice"));
    client.SetResult("GetPlaybackDevice", CAudioDevice{3, L"dev", L"Speakers", -1});
    client.SetResult("GetSessionState", SessionState::SignedIn);

    EXPECT_EQ(client.GetUsername(), "alice");
    EXPECT_EQ(client.GetPlaybackDevice().displayName, L"Speakers");
    EXPECT_EQ(client.GetSessionState(), SessionState::SignedIn);
    // Both calls count, the one answered by default and the one answered by the set value.
    EXPECT_EQ(client.Calls("GetSessionState"), 2u);
}

TEST(RecordingClient, AResultOfAnotherTypeFailsTheTestAndAnswersTheDefault) {
    test::RecordingClient client;
    // The literal is kept as a character pointer, not as the std::string that GetUsername returns,
    // and no conversion is tried. This is why the other cases wrap such values in std::string.
    client.SetResult("GetUsername", "alice");
    std::string name = "unchanged";
    // The macro runs the statement in this function, so it can assign the local, and it passes
    // only if exactly one nonfatal failure with this text arises. The assignment still happens,
    // which the next line relies on.
    EXPECT_NONFATAL_FAILURE(name = client.GetUsername(), "has another type");
    EXPECT_EQ(name, "");
}

TEST(RecordingClient, ArgumentsAskedAsOtherTypesFailTheTest) {
    test::RecordingClient client;
    client.SetConnectionRank(80);
    // The rank was recorded as an int; even long, to which it would convert, is refused.
    EXPECT_NONFATAL_FAILURE(client.LastArgs<long>("SetConnectionRank"), "has another type");
    EXPECT_NONFATAL_FAILURE(client.LastArgs<int>("GetConnectionRank"), "was not called");
}

TEST(RecordingClient, OutParametersAreKeptByAddressAndFilledWithTheSetValue) {
    test::RecordingClient client;
    std::string reason = "untouched";
    // With no out value set, the caller's string is left as it was instead of being cleared.
    EXPECT_FALSE(client.AcceptIncomingMessage(nullptr, reason));
    EXPECT_EQ(reason, "untouched");

    client.SetOut("AcceptIncomingMessage", std::string("busy"));
    // SetOut fills the parameter only; the returned value is still the default false.
    EXPECT_FALSE(client.AcceptIncomingMessage(nullptr, reason));
    EXPECT_EQ(reason, "busy");
    // A reference out parameter is recorded as a pointer to the caller's variable, so its type
    // here is std::string*. The pointer is good only while that variable lives.
    const auto [message, kept] =
        client.LastArgs<std::shared_ptr<MESSAGING::CMessageIn>, std::string*>("AcceptIncomingMessage");
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(kept, &reason);

    // The result and the out value of one operation are set separately and both apply to the same
    // call.
    client.SetResult("GetStatusMessage", 3);
    client.SetOut("GetStatusMessage", std::wstring(L"in a meeting"));
    std::wstring text;
    EXPECT_EQ(client.GetStatusMessage(3, text), 3);
    EXPECT_EQ(text, L"in a meeting");
}

TEST(RecordingClient, OverloadsShareTheirOperationName) {
    test::RecordingClient client;
    std::wstring error;
    client.MessageOutBegin(nullptr, nullptr, error);
    // The braces select the overload that takes a list of recipients, here two null ones.
    client.MessageOutBegin({nullptr, nullptr}, nullptr, "reply-7", true, error);

    EXPECT_EQ(client.Calls("MessageOutBegin"), 2u);
    // The types must be those of the overload called last: five arguments here, where the first
    // call had three.
    const auto [recipients, source, replyId, fanOut, kept] =
        client.LastArgs<std::vector<std::shared_ptr<BUDDY_::CItem>>, std::shared_ptr<CAudioSource>, std::string, bool,
                        std::wstring*>("MessageOutBegin");
    EXPECT_EQ(recipients.size(), 2u);
    EXPECT_EQ(replyId, "reply-7");
    EXPECT_TRUE(fanOut);
    EXPECT_EQ(kept, &error);
}

TEST(RecordingClient, CountsCallsFromSeveralThreads) {
    test::RecordingClient client;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads make 500 calls each, so 2000 calls and 2000 log lines are due; an update
        // lost between threads would leave fewer.
        threads.emplace_back([&client] {
            for (int i = 0; i < 500; ++i) {
                client.OnIncomingAudioStart(true);
                LogToClient(&client, 0, L"line %d", i);
            }
        });
    }
    // The counts are read only after the joins. The threads also hold the client by reference, so
    // it must outlive them.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(client.Calls("OnIncomingAudioStart"), 2000u);
    EXPECT_EQ(client.Log().Entries().size(), 2000u);
}

TEST(RecordingClient, KeepsOneJournalAcrossOperations) {
    test::RecordingClient client;
    client.SetConnectionRank(80);
    client.OnSignedOut(1, "bye");
    client.GetUsername();
    client.SetConnectionRank(20);

    EXPECT_EQ(client.Journal(),
              (std::vector<std::string>{"SetConnectionRank", "OnSignedOut", "GetUsername", "SetConnectionRank"}));
    // The filter picks operations but keeps the order of the calls: OnSignedOut is named first
    // here and still comes second.
    EXPECT_EQ(client.Journal({"OnSignedOut", "SetConnectionRank"}),
              (std::vector<std::string>{"SetConnectionRank", "OnSignedOut", "SetConnectionRank"}));
    // The index counts from 0 over the whole journal, not per operation: 0 is the rank 80, 1 the
    // sign-out, 2 GetUsername and 3 the rank 20.
    EXPECT_EQ(std::get<0>(client.ArgsAt<int>(0)), 80);
    // The inner parentheses keep the preprocessor from splitting the macro's argument at the comma
    // between the template types.
    EXPECT_EQ((client.ArgsAt<int, std::string>(1)), std::make_tuple(1, std::string("bye")));
    EXPECT_EQ(std::get<0>(client.ArgsAt<int>(3)), 20);
    // Four calls were made, so 4 is the first index past the end.
    EXPECT_NONFATAL_FAILURE(client.ArgsAt<int>(4), "none at 4");
    EXPECT_NONFATAL_FAILURE(client.ArgsAt<bool>(0), "has another type");
}

TEST(RecordingClient, AHandlerAnswersInsteadOfTheSetValuesAndSeesTheArguments) {
    test::RecordingClient client;
    client.SetResult("GetStatusMessage", 1);
    client.SetOut("GetStatusMessage", std::wstring(L"set value"));
    // The handler gets the out parameter as a pointer and writes through it. For code 4 it gives
    // 40 and "handled 4", where the set values would have given 1 and "set value".
    client.On("GetStatusMessage", [](int code, std::wstring* text) {
        *text = L"handled " + std::to_wstring(code);
        return code * 10;
    });

    std::wstring text;
    EXPECT_EQ(client.GetStatusMessage(4, text), 40);
    EXPECT_EQ(text, L"handled 4");
    EXPECT_EQ(client.Calls("GetStatusMessage"), 1u);
}

TEST(RecordingClient, AHandlerMayCallTheClientAgainAndItsCallsFollowInTheJournal) {
    test::RecordingClient client;
    std::vector<std::function<void()>> posted;
    // Plays a message queue: the job is only stored here and runs when the test calls it below.
    client.On("PostNop", [&] { posted.push_back([&client] { client.RefreshAllContacts(); }); });
    // Calls back into the client from within a call. A plain mutex held by the client while a
    // handler runs would deadlock here.
    client.On("OnConnectionLost", [&client] { client.OnDisconnected(true); });

    client.PostNop();
    client.OnConnectionLost();
    // A job that called PostNop would grow the vector during this loop and invalidate its
    // iterators; these jobs only refresh the contacts.
    for (const auto& job : posted) {
        job();
    }
    // A call is entered before its handler runs, so OnConnectionLost stands ahead of the
    // OnDisconnected made inside it. The posted refresh comes last because its job ran last.
    EXPECT_EQ(client.Journal(),
              (std::vector<std::string>{"PostNop", "OnConnectionLost", "OnDisconnected", "RefreshAllContacts"}));
}

TEST(RecordingClient, AHandlerOfAnotherSignatureFailsTheTest) {
    test::RecordingClient client;
    // A handler of the wrong signature is accepted here; the mismatch shows only when the
    // operation is called.
    client.On("SetConnectionRank", [](long) {});
    EXPECT_NONFATAL_FAILURE(client.SetConnectionRank(80), "takes other arguments");
    client.On("GetUsername", [] { return 7; });
    std::string name = "unchanged";
    EXPECT_NONFATAL_FAILURE(name = client.GetUsername(), "answers another type");
    EXPECT_EQ(name, "");
}

// By member pointer, a renamed operation fails to compile, and a value of a type near the operation's (an int for a
// 64-bit time) is converted to it where the string key would fail the test.
TEST(RecordingClient, TypedLookUpsByMemberPointerShareTheJournalOfTheNamesAndTakeTheOperationsTypes) {
    // Checked while compiling: the name derived from the member pointer is the string key the
    // other look-ups use.
    static_assert(test::OperationName<&CClient::SignOut>() == "SignOut");
    test::RecordingClient client;
    client.SetResult<&CClient::ChatHeartbeat>(1700000000);
    client.SetResult<&CClient::GetSessionState>(SessionState::SigningOut);
    // The arguments are taken by const reference here; the out parameter is still a pointer, and
    // the string behind it can be changed.
    client.On<&CClient::GetStatusMessage>([](const int& code, std::wstring* const& text) {
        *text = L"away " + std::to_wstring(code);
        return code + 1;
    });

    EXPECT_EQ(client.ChatHeartbeat(), 1700000000);
    EXPECT_EQ(client.GetSessionState(), SessionState::SigningOut);
    std::wstring text;
    EXPECT_EQ(client.GetStatusMessage(3, text), 4);
    EXPECT_EQ(text, L"away 3");
    client.SetStatus({L"lunch", 4}, true, false);

    EXPECT_EQ(client.Calls<&CClient::GetSessionState>(), client.Calls("GetSessionState"));
    EXPECT_EQ(client.Calls<&CClient::SignOut>(), 0u);
    const auto [status, send, remember] = client.LastArgs<&CClient::SetStatus>();
    EXPECT_EQ(status.text, L"lunch");
    EXPECT_TRUE(send);
    EXPECT_FALSE(remember);
    const auto [code, kept] = client.LastArgs<&CClient::GetStatusMessage>();
    EXPECT_EQ(code, 3);
    EXPECT_EQ(kept, &text) << "an out parameter is kept by address";
}

TEST(RecordingClient, TypedLookUpsChooseAnOverloadByItsType) {
    using ToOne = std::shared_ptr<MESSAGING::CMessageOut> (CClient::*)(
        const std::shared_ptr<BUDDY_::CItem>&, const std::shared_ptr<CAudioSource>&, std::wstring&);
    test::RecordingClient client;
    std::wstring error;
    client.MessageOutBegin(nullptr, nullptr, error);

    // The bare member pointer would be ambiguous between the overloads; the cast to ToOne names
    // the one with a single recipient.
    EXPECT_EQ(client.Calls<static_cast<ToOne>(&CClient::MessageOutBegin)>(), 1u);
    const auto [item, source, kept] = client.LastArgs<static_cast<ToOne>(&CClient::MessageOutBegin)>();
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(kept, &error);
}

TEST(RecordingClient, GivesTheLoggerCreatedWithTheClient) {
    test::RecordingClient first;
    test::RecordingClient second;
    // Asked through the base class, as code that knows only CClient would ask.
    CClient& base = first;

    ASSERT_NE(base.GetLog(), nullptr);
    EXPECT_EQ(base.GetLog(), first.GetLog());
    EXPECT_NE(base.GetLog(), second.GetLog());

    Log(base.GetLog(), 0, L"hello");
    EXPECT_EQ(first.Log().Count(L"hello"), 1u);
    EXPECT_EQ(second.Log().Count(L"hello"), 0u);
    // GetLog is not recorded, although it was called several times above, so logging adds nothing
    // to the call counts.
    EXPECT_EQ(first.Calls("GetLog"), 0u);
}

}  // namespace
