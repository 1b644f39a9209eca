/*
 * Drives a whole frame from outside through sign-in with and without TLS, sign-out, both ways to
 * exit, the adapter-based ids and the playback of a waiting message. The sign-in tests start the
 * local service, store an account, call Start and then move the virtual clock until a log line or
 * the session state shows that a step is done. Several checks want a log line exactly once, so a
 * repeated step fails them as a missing one does. The frame lives on the UI thread, so pointers
 * and references to it are good only until it is asked to exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CHeadlessFrame.h"
#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "net/CServers.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/net/ScopedNetInterfaces.h"
#include "platform/system/Resources.h"
#include "platform/ui/MessageQueue.h"
#include "session/CSnManager.h"
#include "tests/app/HeadlessFrameFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogSink.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestAdapter.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/LocalService.h"

namespace test {
namespace {

// Names a network but no login server, for the tests that need a running frame and no sign-in.
constexpr const char* kServers = R"({"network":"talvik"})";

// The threads of this process, as the system counts them.
std::size_t ProcessThreads() {
    std::size_t count = 0;
    // Linux keeps one entry in this directory for each live thread of the process, so counting the
    // entries counts the threads.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

class HeadlessFrameTest : public HeadlessFrameFixture {};

TEST_F(HeadlessFrameTest, AStoredAccountSignsInByItselfAtTheLocalService) {
    const std::string servers = StartService();
    ASSERT_FALSE(m_supernode.empty());
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    // StoreAccount turned automatic login on, so the sign-in is already under way when Start
    // returns.
    EXPECT_EQ(m_frame.load()->GetSessionState(), SessionState::SigningIn) << "signing in";
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(L"The logon step finished, succeeded: 1") == 1; }, 60000));
    // Read between the two waits: the logon step is done, but the session counts as signed in only
    // after the subscription at the supernode.
    const auto supernodes = m_frame.load()->GetSnManager()->GetCurrentList();
    ASSERT_FALSE(supernodes.empty());
    EXPECT_EQ(supernodes.front().text, m_supernode);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_frame.load()->GetSessionState() == SessionState::SignedIn; }, 60000))
        << "subscribed at the supernode";
    EXPECT_EQ(m_sink->Count(L"Connected to supernode ["), 1u);
    RequestExit();
}

// The service's CA certificates are installation data: the tests' authority stands in for both.
class HeadlessFrameTlsTest : public HeadlessFrameFixture {
protected:
    // Members rather than locals of a test, so both certificates are in place before a test body
    // starts its frame.
    plat::ScopedResourceOverride m_primary{"CERTIFICATE", 357, TestCertificateAuthority::Trusted().CertificatePem()};
    plat::ScopedResourceOverride m_secondary{"CERTIFICATE", 358, TestCertificateAuthority::Trusted().CertificatePem()};
};

TEST_F(HeadlessFrameTlsTest, ALoginServerWithACertificateOfTheRealmSignsInOverTls) {
    // The same name that StartService writes as the realm whenever it is given a TLS name, so
    // certificate and configuration agree.
    const std::string servers = StartService("talvik.test");
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(L"The logon step finished, succeeded: 1") == 1; }, 60000));
    EXPECT_TRUE(m_frame.load()->IsTlsAllowed());
    RequestExit();
}

TEST_F(HeadlessFrameTlsTest, ACertificateForAnotherRealmIsRefused) {
    // The authority is the same as in the test above and the realm stays talvik.test, so the
    // certificate's name is all that differs.
    const std::string servers = StartService("other.test");
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(L"The logon step finished, succeeded: 0") == 1; }, 120000));
    // An earlier attempt that got through would have logged this line, so zero shows that none
    // came before the refusal.
    EXPECT_EQ(m_sink->Count(L"The logon step finished, succeeded: 1"), 0u);
    EXPECT_EQ(m_sink->Count(L"TLS certificate common name is not acceptable: other.test. expecting talvik.test"), 1u);
    RequestExit();
}

TEST_F(HeadlessFrameTest, ASignOutClosesTheHistoryAndSavesTheSettingsWithoutThePasswordTheUserChoseNotToKeep) {
    for (const bool dontSave : {false, true}) {
        SCOPED_TRACE(dontSave);
        const std::string servers = StartService();
        StoreAccount(servers, L"alice", "a");
        ASSERT_TRUE(Start(servers));
        ASSERT_TRUE(SignInByItself());
        // Good until RequestExit below: the UI thread destroys the frame once its loop has quit.
        CHeadlessFrame& frame = *m_frame.load();
        ASSERT_TRUE(frame.GetHistoryManager());
        // Changed while signed in, after the password was loaded, so the sign-out is what has to
        // act on the choice.
        frame.GetSettings()->SetDontSavePassword(dontSave);
        ASSERT_TRUE(frame.SignOut());
        ASSERT_TRUE(RunUntil(
            *m_clock, [&frame] { return frame.GetSessionState() == SessionState::SignedOut; }, 60000));
        EXPECT_FALSE(frame.GetHistoryManager());
        // Emptiness is compared with the choice itself: false expects the password to be still
        // there, true expects it to be gone.
        EXPECT_EQ(frame.GetSettings()->GetPassword().empty(), dontSave) << "not even kept for the sign-in's next fill";
        const auto stored = StoredSettings(servers);
        EXPECT_EQ(stored->GetUsername(), L"alice");
        EXPECT_EQ(stored->GetPassword().empty(), dontSave);
        EXPECT_FALSE(m_ended->load()) << "a sign-out alone does not end the frame";
        RequestExit();
        // Start uses m_ended and m_frame again, so the first round's frame must be gone before the
        // second round starts one.
        ASSERT_TRUE(RunUntilEnded(60000));
    }
}

// The program's end waits for the network runner: a sign-out that waited out its read's 20 s there held the end long
// after the countdown had closed the window.
TEST_F(HeadlessFrameTest, ExitEndsWithinTheCountdownWhenTheSupernodeNeverAnswersTheSignOut) {
    const std::string servers = StartService();
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(SignInByItself());
    // Switched off only after the sign-in, which therefore runs as usual, and before the exit
    // command that leads to the unsubscribe.
    m_service->Commands().AnswerUnsubscribe(false);
    plat::PostMessage(m_frame.load()->GetWindow(), plat::WM_COMMAND, CHeadlessFrame::kExitCommand, 0);
    EXPECT_TRUE(RunUntilEnded(CHeadlessFrame::kExitCountdownSeconds * 1000));
    EXPECT_EQ(WithCommand(m_service->Supernode().Received(), "unsubscribe").size(), 1u) << "the sign-out was sent";
    EXPECT_EQ(m_sink->Count(L"Failed to sign out from supernode ["), 1u);
    EXPECT_EQ(m_sink->Count(L"did not end within"), 0u) << "no job was given up";
}

TEST_F(HeadlessFrameTest, TheExitRequestOfAnotherProcessQuitsTheFrameAndTeardownLeavesNoThread) {
    // A first frame starts what the process keeps for good (the logger's and the layer's own threads).
    ASSERT_TRUE(Start(kServers));
    RequestExit();
    ASSERT_TRUE(RunUntilEnded(60000));
    // The baseline is taken after one full run, so threads that stay for the life of the process
    // are in both counts.
    const std::size_t threads = ProcessThreads();

    ASSERT_TRUE(Start(kServers));
    EXPECT_EQ(m_frame.load()->GetSessionState(), SessionState::SignedOut);
    ASSERT_TRUE(RunFor(*m_clock, 5000));
    EXPECT_FALSE(m_ended->load()) << "the frame runs until it is asked to end";
    RequestExit();
    // The UI thread sets the flag itself and returns afterwards, so it can still exist for a
    // moment; that is why the count below is polled.
    ASSERT_TRUE(RunUntilEnded(60000));
    // At most as many as after the first: the UI thread of the first may still have been ending when counted.
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() <= threads; })) << ProcessThreads() << " for " << threads;
}

TEST_F(HeadlessFrameTest, TheMachineIdAndTheAdapterComeFromTheAdapterListAndTheDeviceIdIsTakenOnce) {
    ASSERT_TRUE(Start(kServers));
    CHeadlessFrame& frame = *m_frame.load();
    EXPECT_TRUE(frame.HasNetworkAdapter());
    const std::string machine = frame.GetMachineId();
    EXPECT_EQ(machine.size(), 32u);
    // Has to be asked while the adapter is still listed, since this call takes the value that must
    // survive the empty list below.
    EXPECT_EQ(frame.GetDeviceId(), machine);
    m_net.SetInterfaces({});
    EXPECT_FALSE(frame.HasNetworkAdapter());
    EXPECT_TRUE(frame.GetMachineId().empty());
    EXPECT_EQ(frame.GetDeviceId(), machine) << "cached";
    RequestExit();
}

// A message notification posted from any thread reaches the frame's window, whose step gives the waiting message
// its turn on the UI thread.
TEST_F(HeadlessFrameTest, TheMessageNotificationStartsTheWaitingMessageOnTheUIThread) {
    // Chosen before Start, so the frame finds the null audio system from the beginning and needs
    // no sound hardware.
    const ScopedAudioSystems audio{{"null"}};
    ASSERT_TRUE(Start(kServers));
    CHeadlessFrame& frame = *m_frame.load();
    const auto list = frame.GetBuddyList();
    const auto bob = list->NewBuddy(L"bob");
    list->AddItem(bob);
    const auto manager = frame.GetMessageManager();
    const auto message =
        std::make_shared<MESSAGING::CMessageIn>(&frame, manager->MessageServices(), bob, nullptr, true);
    message->SetMessageId("1");
    message->SetCodecName("opus");
    AudioBufferDesc packet;
    packet.size = 40;
    // The array is zero-initialised, so the packet is 40 zero bytes; the test looks at whether the
    // message plays and not at its sound.
    packet.data = std::make_shared<std::uint8_t[]>(packet.size);
    message->ProcessBuffer(packet);
    std::string reason;
    ASSERT_TRUE(frame.AcceptIncomingMessage(message, reason)) << reason;
    // Put in the queue by hand, which leaves the notification below as the thing that starts it.
    frame.GetMessageQueue().Push(message);

    frame.PostMessageNotification(0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return manager->IsPlaying(message.get()); }, 10000));
    // A message that has started no longer waits, so the queue must be empty again.
    EXPECT_EQ(frame.GetMessageQueue().GetCount(), 0u);
    RequestExit();
    // The audio override is a local and goes when this body returns, before the fixture's
    // destructor would wait for the frame, so the frame has to end here.
    ASSERT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
