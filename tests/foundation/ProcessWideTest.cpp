/*
 * Checks objects that exist once for the process and can be replaced for a while by a holder's.
 * Get returns the newest living holder's object, or a standing one when there is no holder.
 * ProcessWideObjects holds several at once, and Recorded writes their making and destruction to a
 * journal to show the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ProcessWide.h"

namespace {

using foundation::ProcessWide;
using foundation::ProcessWideObjects;

std::vector<std::string> journal;

// Notes its making and its end in the journal, with whether the objects listed before it are the holder's then.
template <int N>
struct Recorded {
    Recorded() { journal.push_back("make " + std::to_string(N) + Before()); }
    ~Recorded() { journal.push_back("destroy " + std::to_string(N) + Before()); }

    // Asks for the preceding object during construction and destruction, so the journal shows
    // whether that one was already, or still, in place.
    static std::string Before() {
        if constexpr (N == 1) {
            return "";
        } else {
            return ProcessWide<Recorded<N - 1>>::Get().held ? " after the holder's " + std::to_string(N - 1)
                                                            : " without the holder's " + std::to_string(N - 1);
        }
    }

    bool held = true;
};

TEST(ProcessWide, ObjectsAreMadeInTheirOrderAndDestroyedInTheReverseOrder) {
    // The objects that stand in without a holder are told apart from the holder's.
    ProcessWide<Recorded<1>>::Get().held = false;
    ProcessWide<Recorded<2>>::Get().held = false;
    // Making the standing objects writes to the journal too, so it is cleared before the holder's
    // are made.
    journal.clear();
    {
        const ProcessWideObjects<Recorded<1>, Recorded<2>, Recorded<3>> objects;
        EXPECT_EQ(journal,
                  (std::vector<std::string>{"make 1", "make 2 after the holder's 1", "make 3 after the holder's 2"}));
        journal.clear();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy 3 after the holder's 2", "destroy 2 after the holder's 1",
                                                 "destroy 1"}));
}

TEST(ProcessWide, TheHoldersObjectStandsInWhileItLives) {
    int& standing = ProcessWide<int>::Get();
    standing = 1;
    {
        const ProcessWide<int> held;
        // A holder brings a fresh object, zero for an int, and does not copy the standing 1.
        EXPECT_EQ(ProcessWide<int>::Get(), 0);
        ProcessWide<int>::Get() = 2;
        {
            const ProcessWide<int> newer;
            EXPECT_EQ(ProcessWide<int>::Get(), 0);
        }
        EXPECT_EQ(ProcessWide<int>::Get(), 2) << "the older one again";
    }
    // The standing object was only covered, so both its address and its value are unchanged.
    EXPECT_EQ(&ProcessWide<int>::Get(), &standing);
    EXPECT_EQ(standing, 1);
}

}  // namespace
