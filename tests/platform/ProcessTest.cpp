/*
 * Tests how other programs are started, mostly by running small system programs for real and
 * judging them by the files they leave in a temporary folder. A program begun with StartProcess
 * runs on its own, so these tests poll with Eventually before they look for its files, while
 * RunProcessToSuccess has finished by the time it returns. While a ScopedProcessRecorder is alive
 * nothing runs: calls are recorded and answered with the result it was given.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>

#include "platform/system/Process.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFd.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

namespace fs = std::filesystem;

TEST(Process, TheRecorderSeesEveryStartAndStartsNothing) {
    plat::ScopedProcessRecorder recorder;
    EXPECT_TRUE(plat::StartProcess({"xdg-open", "https://example.com/"}));
    // The result holds for later calls only, and a call that is told to fail is recorded like one
    // that succeeds.
    recorder.SetResult(false);
    EXPECT_FALSE(plat::StartProcess({"false-program"}));
    EXPECT_EQ(recorder.Started(),
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/"}, {"false-program"}}));
}

TEST(Process, ARunSucceedsOnlyForAProgramThatEndsWithStatusZero) {
    test::TempFolder folder;
    EXPECT_TRUE(plat::RunProcessToSuccess({"/usr/bin/touch", (folder / "made").string()}));
    EXPECT_TRUE(fs::exists(folder / "made"));  // it waited for the program
    EXPECT_FALSE(plat::RunProcessToSuccess({"/usr/bin/false"}));
    EXPECT_FALSE(plat::RunProcessToSuccess({"/usr/bin/talvik-no-such-program-exists"}));
    EXPECT_FALSE(plat::RunProcessToSuccess({"false"}));
    // From here on the answers come from the recorder, so false succeeds, and true fails once the
    // result is set to false.
    plat::ScopedProcessRecorder recorder;
    EXPECT_TRUE(plat::RunProcessToSuccess({"/usr/bin/false"}));
    recorder.SetResult(false);
    EXPECT_FALSE(plat::RunProcessToSuccess({"/usr/bin/true"}));
    EXPECT_EQ(recorder.Started(), (std::vector<std::vector<std::string>>{{"/usr/bin/false"}, {"/usr/bin/true"}}));
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    test::TempFolder folder;
    // Through a shell this name would run a command and split into several files.
    const fs::path target = folder / "a;b $(echo c) 'd'";
    ASSERT_TRUE(plat::StartProcess({"/usr/bin/touch", target.string()}));
    EXPECT_TRUE(test::Eventually([&] { return fs::exists(target); }));
    // The whole folder is compared, so a file made from one piece of a split name would show up
    // too.
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{target.filename().string()});
}

TEST(Process, AMissingProgramOrAnEmptyArgumentListFailsToStart) {
    EXPECT_FALSE(plat::StartProcess({"/usr/bin/talvik-no-such-program-exists"}));
    EXPECT_FALSE(plat::StartProcess({}));
}

TEST(Process, AProgramNameWithoutItsFolderIsNeverLookedUpOnThePath) {
    test::TempFolder folder;
    const fs::path planted = folder / "touch";
    // The script leaves a file named after its own path with .ran added, so being run by mistake
    // cannot go unnoticed.
    test::WriteFileBytes(planted, "#!/bin/sh\n/usr/bin/touch \"$0.ran\"\n");
    fs::permissions(planted, fs::perms::owner_all);
    test::ScopedEnvironment path("PATH", (folder.Path().string() + ":.").c_str());

    EXPECT_FALSE(plat::StartProcess({"touch", (folder / "target").string()}));
    EXPECT_FALSE(plat::StartProcess({"./touch", (folder / "target").string()}));
    // A started program would have run by now; this one waits just as long.
    ASSERT_TRUE(plat::StartProcess({"/usr/bin/touch", (folder / "control").string()}));
    EXPECT_TRUE(test::Eventually([&] { return fs::exists(folder / "control"); }));
    EXPECT_FALSE(fs::exists(folder / "touch.ran"));
    EXPECT_FALSE(fs::exists(folder / "target"));
}

TEST(Process, TheChildReceivesNoDescriptorButTheStandardThree) {
    test::TempFolder folder;
    // Opened without close-on-exec, as a library might open a file.
    const test::ScopedFd open(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(open.IsValid());
    // After -c and the script, sh takes the next argument as $0, here the folder, and the rest as
    // $@, the descriptor numbers to look for. The file done is made last, so once it exists the
    // has- files are complete.
    const std::string script =
        "for fd in \"$@\"; do if [ -e /proc/self/fd/$fd ]; then touch \"$0/has-$fd\"; fi; done; touch \"$0/done\"";
    ASSERT_TRUE(plat::StartProcess(
        {"/bin/sh", "-c", script, folder.Path().string(), "0", "1", "2", std::to_string(open.Get())}));
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(folder / "done"); }));
    EXPECT_EQ(test::FolderEntries(folder.Path()), (std::vector<std::string>{"done", "has-0", "has-1", "has-2"}));
}

TEST(Process, TheProgramFileNameIsThisTestProgram) {
    const fs::path program = plat::GetProgramFileName();
    EXPECT_TRUE(program.is_absolute());
    EXPECT_EQ(program.filename(), "platform_tests");
}

}  // namespace
