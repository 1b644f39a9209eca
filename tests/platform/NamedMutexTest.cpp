/*
 * Checks that CreateMutex reports through GetLastError whether a name already has an open handle,
 * first within one process and then across a fork. Both tests work inside their own IsolatedRoot,
 * and the second also walks that folder to see where files land. GetLastError has to be read
 * straight after CreateMutex, before another call can replace its value.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipc/NamedMutex.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;

TEST(NamedMutex, TellsWhetherTheNameIsHeldAndForgetsItWhenClosed) {
    test::IsolatedRoot root;
    HANDLE first = CreateMutex(L"talvik_Marker");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutex(L"talvik_Marker");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE other = CreateMutex(L"talvik_Other");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(other);
    // Both earlier handles to this name are closed by now, so it must count as new again.
    HANDLE again = CreateMutex(L"talvik_Marker");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(NamedMutex, IsSeenByAnotherProcessWhileItsHolderLives) {
    test::IsolatedRoot root;
    HANDLE held = CreateMutex(L"Global\\Network Name/../x");
    ASSERT_NE(held, nullptr);
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers inherited from the
    // parent, and passes its verdict back as exit code 0 or 1.
    if (child == 0) {
        CreateMutex(L"Global\\Network Name/../x");
        ::_exit(GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(held);
    // Every name stays a file inside the runtime folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), root.Path() / "runtime") << entry.path();
        }
    }
}

}  // namespace
