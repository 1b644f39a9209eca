/*
 * Drives the tab's replay state through begin, stop and ready events and checks which prepared
 * message may play. Begin hands out a request number, and an answer counts only when it carries
 * the number of the request still in force. A late answer is dropped and leaves the current key as
 * it was. The last test covers the request object that takes such a number to its callback once
 * the replay is ready.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "ui/contacts/tabs/RecentReplay.h"

namespace {

using contactsui::RecentReplay;
using Ready = RecentReplay::Ready;

// A step on the tab's replay: a play begun on an entry, stopped, or a prepared message arriving for the numbered
// request (counted from 1), with the outcome expected.
struct Step {
    enum Kind { kBegin, kStop, kReady, kFailure } kind;
    const char* key = "";
    int request = 0;
    // Read only for kReady and kFailure steps, so begin and stop steps can leave it out.
    Ready outcome = Ready::kDrop;
};

TEST(RecentReplay, OnlyTheCurrentRequestsMessagePlays) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        // The key expected after the last step: kept while a play is current, empty after a stop
        // or after the current request has failed.
        std::string keyAfter;
    } cases[] = {
        {"prepared and played", {{Step::kBegin, "bob"}, {Step::kReady, "", 1, Ready::kPlay}}, "bob"},
        {"stopped while being prepared",
         {{Step::kBegin, "bob"}, {Step::kStop}, {Step::kReady, "", 1, Ready::kDrop}},
         ""},
        {"another play begun",
         {{Step::kBegin, "bob"},
          {Step::kBegin, "carol"},
          {Step::kReady, "", 1, Ready::kDrop},
          {Step::kReady, "", 2, Ready::kPlay}},
         "carol"},
        {"stopped and begun again",
         {{Step::kBegin, "bob"},
          {Step::kStop},
          {Step::kBegin, "bob"},
          {Step::kReady, "", 1, Ready::kDrop},
          {Step::kReady, "", 2, Ready::kPlay}},
         "bob"},
        {"a failed preparation", {{Step::kBegin, "bob"}, {Step::kFailure, "", 1, Ready::kFailed}}, ""},
        {"a failure of an earlier request",
         {{Step::kBegin, "bob"}, {Step::kBegin, "carol"}, {Step::kFailure, "", 1, Ready::kDrop}},
         "carol"},
        {"nothing asked", {{Step::kReady, "", 1, Ready::kDrop}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecentReplay replay;
        // Request numbers go on counting across Clear. In "stopped and begun again" the second
        // Begin must return 2, so the late answer to request 1 cannot pass for the new one
        // although both have the key "bob".
        int begun = 0;
        for (const auto& step : c.steps) {
            switch (step.kind) {
                case Step::kBegin:
                    EXPECT_EQ(replay.Begin(step.key, nullptr), static_cast<std::uint64_t>(++begun));
                    EXPECT_EQ(replay.GetKey(), step.key);
                    break;
                case Step::kStop:
                    replay.Clear();
                    break;
                // Both kinds make the same call; only the failed flag differs, taken from the
                // kind.
                case Step::kReady:
                case Step::kFailure:
                    EXPECT_EQ(replay.OnReady(static_cast<std::uint64_t>(step.request), step.kind == Step::kFailure),
                              step.outcome)
                        << "request " << step.request;
                    break;
            }
        }
        EXPECT_EQ(replay.GetKey(), c.keyAfter);
    }
}

TEST(RecentReplay, StoppingForgetsThePartner) {
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const auto bob = std::make_shared<BUDDY_::CBuddy>(L"bob", lock);
    RecentReplay replay;
    replay.Begin(bob->GetKey(), bob);
    EXPECT_EQ(replay.GetPartner(), bob);
    replay.Clear();
    EXPECT_EQ(replay.GetPartner(), nullptr);
    EXPECT_EQ(replay.GetKey(), "");
}

TEST(RecentReplayRequest, ThePreparedMessageIsHandedOnWithItsRequestsNumber) {
    std::vector<std::uint64_t> requests;
    std::vector<bool> failures;
    const auto request = std::make_shared<contactsui::RecentReplayRequest>(
        7, [&](std::uint64_t number, std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
            requests.push_back(number);
            failures.push_back(failed);
            EXPECT_EQ(message, nullptr);
        });
    // These two notifications come before the real answer and must leave both vectors empty.
    request->OnItemAdded(nullptr);
    request->OnItemsChanged(nullptr, {});
    EXPECT_TRUE(requests.empty()) << "the history's announcements are not answers";
    // The callback must get the 7 from the constructor, as OnReplayReady itself is given no
    // number.
    request->OnReplayReady(nullptr, true);
    EXPECT_EQ(requests, std::vector<std::uint64_t>{7});
    EXPECT_EQ(failures, std::vector<bool>{true});
}

}  // namespace
