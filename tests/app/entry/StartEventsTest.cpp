/*
 * Checks the two named events of a start: ExitRequestEvent, through which an installer ends it,
 * and SingleInstance, through which a later start asks the first one to show itself. Both work by
 * name, so separate objects in one process can play separate processes.
 */
#include "app/entry/StartEvents.h"

#include <gtest/gtest.h>

#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "tests/support/TempFolder.h"

namespace {

class StartEvents : public ::testing::Test {
protected:
    test::IsolatedRoot m_root;
};

TEST_F(StartEvents, ASetExitRequestEndsTheStart) {
    const plat::HANDLE installer = plat::CreateNamedEvent(L"Global\\OrvanTeam Acme");
    ExitRequestEvent start(plat::CreateNamedEvent(L"Global\\OrvanTeam Acme"));
    EXPECT_FALSE(start.IsSet());
    plat::SetEvent(installer);
    EXPECT_TRUE(start.IsSet());
    // The event stays set after it has been seen, so a start that opens it later ends as well.
    EXPECT_TRUE(ExitRequestEvent(plat::CreateNamedEvent(L"Global\\OrvanTeam Acme")).IsSet()) << "a later start too";
    EXPECT_FALSE(ExitRequestEvent(nullptr).IsSet()) << "without the event nothing asks for the end";
    plat::CloseHandle(installer);
}

TEST_F(StartEvents, ASecondStartSignalsTheFirstAndEnds) {
    SingleInstance first;
    EXPECT_FALSE(first.CheckSingleInstance(L"Acme", false));
    EXPECT_FALSE(first.TakeActivation());

    SingleInstance second;
    EXPECT_TRUE(second.CheckSingleInstance(L"Acme", false));
    EXPECT_TRUE(first.TakeActivation()) << "the first is asked to show itself";
    // Here taking the request clears it, unlike the exit request.
    EXPECT_FALSE(first.TakeActivation()) << "once per request";

    SingleInstance otherNetwork;
    EXPECT_FALSE(otherNetwork.CheckSingleInstance(L"Other", false));

    SingleInstance allowed;
    EXPECT_FALSE(allowed.CheckSingleInstance(L"Acme", true));
    EXPECT_FALSE(first.TakeActivation()) << "an allowed instance asks nothing";
}

TEST_F(StartEvents, TheEventIsNamedByTheNetworksDigest) {
    // Twelve hex digits are six bytes of the digest. The name is hashed as written, so Acme and
    // acme are different networks.
    EXPECT_EQ(SingleInstance::EventName(L"Acme"), L"00c7ee32b434") << "the first 12 digits of the UTF-16LE digest";
    EXPECT_NE(SingleInstance::EventName(L"Acme"), SingleInstance::EventName(L"acme"));
}

}  // namespace
