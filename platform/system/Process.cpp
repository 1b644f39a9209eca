#include "platform/system/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

extern char** environ;

namespace plat {
namespace {

std::atomic<IProcessStarter*> g_starter{nullptr};

// What fits a pipe's buffer at once on every kernel, so that writing it before the child runs never blocks.
constexpr std::size_t kInputLimit = 4096;

// `input` (a descriptor, or -1 for this process's own) becomes the child's standard input; `folder`, when not empty,
// its working folder. The child's id, 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, int input = -1, const std::string& folder = {}) {
    if (argv.empty() || !argv[0].starts_with('/')) {
        return 0;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const auto& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    // Whatever this process holds open beyond the standard three (a library's file that lacks close-on-exec, a
    // socket) stays out of the child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

bool SpawnDetached(const std::vector<std::string>& argv, int input = -1, const std::string& folder = {}) {
    const pid_t pid = Spawn(argv, input, folder);
    if (pid == 0) {
        return false;
    }
    // Nobody waits for the helpers we start, so a thread of their own collects them to leave no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace

bool StartProcess(const std::vector<std::string>& argv) {
    if (IProcessStarter* starter = g_starter.load()) {
        return starter->Start(argv);
    }
    return SpawnDetached(argv);
}

bool RunProcessToSuccess(const std::vector<std::string>& argv) {
    if (IProcessStarter* starter = g_starter.load()) {
        return starter->Start(argv);
    }
    const pid_t pid = Spawn(argv);
    if (pid == 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartProcessWithInput(const std::vector<std::string>& argv, std::string_view input, const std::string& folder) {
    int ends[2];
    if (input.size() > kInputLimit || ::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    // Written whole and closed before the child exists: the child reads it and then the end of its input, and no
    // child that ends early can leave this process writing into a pipe nobody reads.
    const bool written = ::write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(ends[1]);
    const bool started = written && SpawnDetached(argv, ends[0], folder);
    ::close(ends[0]);
    return started;
}

void SetProcessStarter(IProcessStarter* starter) {
    g_starter.store(starter);
}

ScopedProcessRecorder::ScopedProcessRecorder() {
    SetProcessStarter(this);
}

ScopedProcessRecorder::~ScopedProcessRecorder() {
    SetProcessStarter(nullptr);
}

bool ScopedProcessRecorder::Start(const std::vector<std::string>& argv) {
    std::lock_guard lock(m_mutex);
    m_started.push_back(argv);
    return m_result;
}

void ScopedProcessRecorder::SetResult(bool result) {
    std::lock_guard lock(m_mutex);
    m_result = result;
}

std::vector<std::vector<std::string>> ScopedProcessRecorder::Started() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::string GetProgramFileName() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace plat
