#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Process.h"
#include "tests/support/VirtualTime.h"

namespace {

namespace fs = std::filesystem;

TEST(Process, TheRecorderSeesEveryStartAndStartsNothing) {
    plat::ScopedProcessRecorder recorder;
    EXPECT_TRUE(plat::StartProcess({"xdg-open", "https://example.com/"}));
    recorder.SetResult(false);
    EXPECT_FALSE(plat::StartProcess({"false-program"}));
    EXPECT_EQ(recorder.Started(),
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/"}, {"false-program"}}));
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    const fs::path folder = fs::path(testing::TempDir()) / ("process-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Through a shell this name would run a command and split into several files.
    const fs::path target = folder / "a;b $(echo c) 'd'";
    ASSERT_TRUE(plat::StartProcess({"touch", target.string()}));
    EXPECT_TRUE(test::Eventually([&] { return fs::exists(target); }));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

TEST(Process, AMissingProgramOrAnEmptyArgumentListFailsToStart) {
    EXPECT_FALSE(plat::StartProcess({"talvik-no-such-program-exists"}));
    EXPECT_FALSE(plat::StartProcess({}));
}

TEST(Process, TheProgramFileNameIsThisTestProgram) {
    const fs::path program = plat::GetProgramFileName();
    EXPECT_TRUE(program.is_absolute());
    EXPECT_EQ(program.filename(), "platform_tests");
}

}  // namespace
