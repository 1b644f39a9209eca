/*
 * Sends datagrams to a mailslot, a Unix socket in the user's runtime folder, and checks what
 * SlotMachine makes of them. Poll looks for the next acceptable message and drops oversize and
 * foreign ones on the way; after it returns true, ReadCommand gives the parsed command. Creation
 * can fail while another receiver lives, and Poll is then also what tries again. IsCreated
 * therefore has to be asked apart from Poll, which returns false both without a mailslot and with
 * an empty one.
 */
#include "app/remote/SlotMachine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "platform/ipc/Mailslot.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Thread.h"
#include "tests/support/LogSink.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

class SlotMachineTest : public ::testing::Test {
protected:
    SlotMachineTest() { m_log.AddDevice(m_sink); }

    // Opens the mailslot anew for each message. The result is false both when it cannot be opened
    // and when the write fails, so a false answer does not tell which.
    static bool Send(std::string_view message) {
        const plat::UniqueFd mailslot = plat::OpenMailslot(SlotMachine::kMailslotName);
        return mailslot.IsValid() && plat::WriteMailslot(mailslot.Get(), message);
    }

    // The mailslot's file in the runtime folder, as a crashed receiver leaves it: bound once, nobody receiving.
    static void LeaveStaleFile() {
        const plat::UniqueFd folder = plat::OpenRuntimeFolder();
        ASSERT_TRUE(folder.IsValid());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path holds only about a hundred bytes. Going through the folder's descriptor keeps
        // the path short however deep the folder lies, but the descriptor must stay open until
        // bind is done.
        const std::string path =
            "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + plat::MailslotFileName(SlotMachine::kMailslotName);
        // The copy stops one byte early, so the zeroed array keeps its terminating null.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // Closing a bound Unix socket does not remove its file. The descriptor closes when this
        // function returns, and the file stays behind.
        const plat::UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }

    // Declared first, so it is in place before the other members and goes last. A SlotMachine
    // local to a test body lives entirely within it.
    test::IsolatedRoot m_root;
    CLogger m_log;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
};

TEST_F(SlotMachineTest, EachDatagramIsOneCommandInArrivalOrder) {
    SlotMachine slots(&m_log);
    ASSERT_TRUE(slots.IsCreated());
    EXPECT_FALSE(slots.Poll()) << "nothing waits";
    ASSERT_TRUE(Send(R"({"name":"bob","message":"first"})"));
    ASSERT_TRUE(Send(R"({"name":"ann","text_message":"second"})"));
    // Each Poll that returns true is followed by one ReadCommand, and the next Poll moves on to
    // the next datagram.
    ASSERT_TRUE(slots.Poll());
    const auto first = slots.ReadCommand();
    EXPECT_TRUE(first->valid);
    EXPECT_EQ(first->alertText, L"first");
    ASSERT_TRUE(slots.Poll());
    EXPECT_EQ(slots.ReadCommand()->text, L"second");
    EXPECT_FALSE(slots.Poll());
}

TEST_F(SlotMachineTest, TheMailslotIsPrivateToThisUser) {
    SlotMachine slots(&m_log);
    const plat::UniqueFd folder = plat::OpenRuntimeFolder();
    // AT_SYMLINK_NOFOLLOW makes the check look at the entry itself, so a link to a socket would
    // not pass as one.
    struct stat info {};
    ASSERT_EQ(
        ::fstatat(folder.Get(), plat::MailslotFileName(SlotMachine::kMailslotName).c_str(), &info, AT_SYMLINK_NOFOLLOW),
        0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::fstat(folder.Get(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SlotMachineTest, ALivingReceiverKeepsTheMailslotAndThe31stFailedPollTakesItOver) {
    auto holder = std::make_unique<SlotMachine>(&m_log);
    ASSERT_TRUE(holder->IsCreated());
    // The name is taken by a living receiver, so this object exists without a mailslot and reports
    // why through the last error.
    SlotMachine second(&m_log);
    EXPECT_FALSE(second.IsCreated());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(Send(R"({"name":"bob","message":"to the holder"})"));
    ASSERT_TRUE(holder->Poll()) << "the holder's socket was not replaced";
    // With the holder gone nobody receives, since the second object has not yet tried again.
    holder.reset();

    EXPECT_FALSE(Send(R"({"name":"bob","message":"lost"})")) << "nobody receives now";
    // Polls 1 to 30 only count. The 31st creates the mailslot, yet returns false because nothing
    // has been sent to it, so success shows only in IsCreated.
    for (int poll = 1; poll <= 30; ++poll) {
        EXPECT_FALSE(second.Poll()) << poll;
        EXPECT_FALSE(second.IsCreated()) << "poll " << poll << " does not retry";
    }
    EXPECT_FALSE(second.Poll()) << "the new mailslot is empty";
    EXPECT_TRUE(second.IsCreated()) << "the 31st poll retries";
    ASSERT_TRUE(Send(R"({"name":"bob","message":"to the second"})"));
    ASSERT_TRUE(second.Poll());
    EXPECT_EQ(second.ReadCommand()->alertText, L"to the second");
}

TEST_F(SlotMachineTest, AStaleSocketFileIsTakenOver) {
    LeaveStaleFile();
    // The failed send proves that the file is really stale before the takeover is tested.
    EXPECT_FALSE(Send("{}")) << "a stale file receives nothing";
    SlotMachine slots(&m_log);
    ASSERT_TRUE(slots.IsCreated());
    ASSERT_TRUE(Send(R"({"name":"bob","message":"after the crash"})"));
    ASSERT_TRUE(slots.Poll());
    EXPECT_EQ(slots.ReadCommand()->alertText, L"after the crash");
}

TEST_F(SlotMachineTest, AnOversizeDatagramIsDroppedAndTheNextOneRead) {
    SlotMachine slots(&m_log);
    const std::string limit(plat::kMailslotMessageLimit, ' ');
    // One byte over the limit can still be sent; it is the receiver that drops it, as 65536 + 1 =
    // 65537 bytes.
    ASSERT_TRUE(Send(std::string(plat::kMailslotMessageLimit + 1, ' ')));
    // The JSON text is 28 characters long, and limit.substr(28) adds 65536 - 28 = 65508 spaces, so
    // the message is exactly 65536 bytes. White space after the object is valid JSON.
    ASSERT_TRUE(Send(R"({"name":"bob","message":"x"})" + limit.substr(28)));
    // A single Poll has to pass over the dropped datagram and stop at the next one.
    ASSERT_TRUE(slots.Poll());
    EXPECT_EQ(m_sink->Count(L"SlotMachine dropped a message of 65537 bytes"), 1u);
    const auto command = slots.ReadCommand();
    EXPECT_TRUE(command->valid) << "a message of exactly the limit is read whole";
    EXPECT_FALSE(slots.Poll());
}

TEST_F(SlotMachineTest, ADatagramOfAnotherUserIsDropped) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "only a test run as root can send as another user";
    }
    SlotMachine slots(&m_log);
    // Connected while still this user: the folder lets nobody else in. The datagram then carries the credentials
    // of the moment it is sent.
    const plat::UniqueFd mailslot = plat::OpenMailslot(SlotMachine::kMailslotName);
    ASSERT_TRUE(mailslot.IsValid());
    const std::string foreign = R"({"name":"bob","message":"from nobody"})";
    const int sent =
        test::RunAsUser(test::kOtherUser, [&] { return plat::WriteMailslot(mailslot.Get(), foreign) ? 0 : 1; });
    // The write itself must succeed, otherwise the message would be missing for a reason other
    // than the receiver's check.
    ASSERT_EQ(sent, 0);
    ASSERT_TRUE(Send(R"({"name":"bob","message":"mine"})"));
    ASSERT_TRUE(slots.Poll());
    EXPECT_EQ(slots.ReadCommand()->alertText, L"mine");
    EXPECT_EQ(m_sink->Count(L"SlotMachine dropped a message of user 65534"), 1u);
}

}  // namespace
