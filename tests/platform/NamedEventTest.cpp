#include "platform/ipc/NamedEvent.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "tests/support/ScopedFd.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;

const std::wstring kName = L"Global\\talvik Acme Cloud";

// A process forked at construction that waits for Go, then runs its body with the text given to Go and ends with
// the body's result as its exit code. Children are forked before the test process holds any named event, so that
// they start with none of their own.
class ForkedChild {
public:
    explicit ForkedChild(std::function<int(const std::string&)> body) {
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            std::string text;
            char c = 0;
            while (::read(fds[0], &c, 1) == 1) {
                text += c;
            }
            ::_exit(body(text));
        }
        ::close(fds[0]);
        m_go.Reset(fds[1]);
    }

    void Go(const std::string& text = {}) {
        [[maybe_unused]] const auto written = ::write(m_go.Get(), text.data(), text.size());
        m_go.Reset();
    }

    // The child's exit code, -1 when it did not exit normally.
    int Wait() {
        Go();
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid = -1;
    test::ScopedFd m_go;
};

bool IsSignalled(HANDLE event) {
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// The sockets of the named events in the runtime folder.
std::vector<std::filesystem::path> Sockets(const test::IsolatedRoot& root) {
    std::vector<std::filesystem::path> sockets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path() / "runtime")) {
        if (entry.is_socket()) {
            sockets.push_back(entry.path());
        }
    }
    return sockets;
}

TEST(NamedEvent, AnotherProcessOpensItAndWakesAThreadWaitingHere) {
    test::IsolatedRoot root;
    ForkedChild child([](const std::string&) {
        HANDLE event = CreateNamedEvent(kName);
        if (!event || GetLastError() != ERROR_ALREADY_EXISTS || IsSignalled(event)) {
            return 1;
        }
        SetEvent(event);
        CloseHandle(event);
        return 0;
    });
    HANDLE event = CreateNamedEvent(kName);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto waited = std::async(std::launch::async, [event] { return WaitForSingleObject(event, INFINITE); });

    EXPECT_EQ(child.Wait(), 0);

    // SetEvent returns in the child only once this process has taken the change.
    EXPECT_TRUE(IsSignalled(event));
    EXPECT_EQ(waited.get(), WAIT_OBJECT_0);
    // Manual reset: it stays signalled.
    EXPECT_TRUE(IsSignalled(event));
    CloseHandle(event);
}

TEST(NamedEvent, AnOpenerSeesTheStateAndItsResetReachesTheHolder) {
    test::IsolatedRoot root;
    ForkedChild child([](const std::string&) {
        HANDLE event = CreateNamedEvent(kName);
        if (!event || GetLastError() != ERROR_ALREADY_EXISTS || !IsSignalled(event)) {
            return 1;
        }
        ResetEvent(event);
        return 0;
    });
    HANDLE event = CreateNamedEvent(kName);
    ASSERT_NE(event, nullptr);
    SetEvent(event);

    EXPECT_EQ(child.Wait(), 0);

    EXPECT_FALSE(IsSignalled(event));
    CloseHandle(event);
}

TEST(NamedEvent, HandlesOfOneProcessShareTheEventAndADeadHoldersNameIsFree) {
    test::IsolatedRoot root;
    // The child leaves without closing its handle, as a crashed process would.
    ForkedChild child([](const std::string&) { return CreateNamedEvent(kName) ? 0 : 1; });
    ASSERT_EQ(child.Wait(), 0);
    ASSERT_EQ(Sockets(root).size(), 1u);

    HANDLE first = CreateNamedEvent(kName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(IsSignalled(first));
    // The dead holder's socket is gone; this process's own is the only one, inside the runtime folder.
    const auto sockets = Sockets(root);
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].parent_path().parent_path(), root.Path() / "runtime");

    HANDLE second = CreateNamedEvent(kName);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    SetEvent(second);
    EXPECT_TRUE(IsSignalled(first));
    HANDLE other = CreateNamedEvent(kName + L"/../other");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(IsSignalled(other));

    for (HANDLE handle : {first, second, other}) {
        CloseHandle(handle);
    }
    EXPECT_TRUE(Sockets(root).empty());
    HANDLE again = CreateNamedEvent(kName);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(IsSignalled(again));
    CloseHandle(again);
}

TEST(NamedEvent, RequestsFromAProcessOfAnotherUserAreTurnedAway) {
    test::IsolatedRoot root;
    ForkedChild child([](const std::string&) {
        HANDLE event = CreateNamedEvent(kName);
        // The holder does not answer this process, so the event looks new here.
        if (!event || GetLastError() != ERROR_SUCCESS) {
            return 1;
        }
        SetEvent(event);
        return 0;
    });
    HANDLE event = CreateNamedEvent(kName);
    ASSERT_NE(event, nullptr);
    SetNamedEventPeerUser(::geteuid() + 1);

    EXPECT_EQ(child.Wait(), 0);

    SetNamedEventPeerUser(std::nullopt);
    EXPECT_FALSE(IsSignalled(event));
    CloseHandle(event);
}

// Sends one request to the socket at `path` as the user `user`; 0 when the socket accepted the connection and
// closed it unanswered. The socket waits without a time-out: a reply or the end of the connection comes.
int SignalAsUser(const std::filesystem::path& path, uid_t user) {
    if (::setgid(user) != 0 || ::setuid(user) != 0) {
        return 2;
    }
    // A process that changed its user may not read its own /proc entries unless it says so.
    ::prctl(PR_SET_DUMPABLE, 1);
    const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, path.filename().c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return 3;
    }
    // The listener may close the connection before the request is even sent, or with it unread: either way the
    // request goes unanswered.
    const char set = 'S';
    char reply = 0;
    ::send(socket, &set, 1, MSG_NOSIGNAL);
    if (::recv(socket, &reply, 1, 0) > 0) {
        return 4;
    }
    return 0;
}

TEST(NamedEvent, AProcessOfAnotherUserCannotSignalItEvenWhereTheFilesAreOpenedUp) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a process as another user";
    }
    constexpr uid_t kNobody = 65534;
    test::IsolatedRoot root;
    ForkedChild child([](const std::string& path) { return SignalAsUser(path, kNobody); });
    HANDLE event = CreateNamedEvent(kName);
    ASSERT_NE(event, nullptr);
    const auto sockets = Sockets(root);
    ASSERT_EQ(sockets.size(), 1u);
    // Everything on the way is opened up, so that only the check of the connecting user stands in between.
    for (auto folder = sockets[0].parent_path(); folder != root.Path().parent_path(); folder = folder.parent_path()) {
        ::chmod(folder.c_str(), 0711);
    }
    ::chmod(sockets[0].c_str(), 0666);

    child.Go(sockets[0].string());
    EXPECT_EQ(child.Wait(), 0);

    EXPECT_FALSE(IsSignalled(event));
    CloseHandle(event);
}

}  // namespace
