/*
 * Gives a test body a network namespace of its own and the means to configure it. Both public
 * runners hand a setup function to RunInNamespace, which moves a new thread into a fresh
 * namespace, runs the setup and then the body there, and joins the thread before returning. The
 * setup steps go through Ip to Run, whose child process inherits the namespace of the thread that
 * spawns it.
 */
#include "tests/net/NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <utility>

extern char** environ;

namespace test {

namespace {

bool MakeAdapters() {
    // One command creates both v0 and v1. The default route comes last, as the kernel takes it
    // only once v0 is up and has an address that reaches 10.20.0.2.
    return Ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
           Ip({"addr", "add", "10.20.0.1/24", "dev", "v0"}) && Ip({"addr", "add", "10.20.1.1/24", "dev", "v0"}) &&
           Ip({"addr", "add", "10.20.0.5/24", "dev", "v1"}) && Ip({"addr", "add", "10.20.1.5/24", "dev", "v1"}) &&
           Ip({"link", "set", "v0", "up"}) && Ip({"link", "set", "v1", "up"}) &&
           Ip({"route", "add", "default", "via", "10.20.0.2", "dev", "v0"});
}

bool MakeMulticastLoopback() {
    return Ip({"link", "set", "lo", "up", "multicast", "on"}) && Ip({"route", "add", "224.0.0.0/4", "dev", "lo"});
}

}  // namespace

bool Ip(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "ip");
    return Run(std::move(arguments));
}

bool Run(std::vector<std::string> arguments, const std::string& output) {
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunInNamespace(const std::function<bool()>& setup, const std::function<void()>& body) {
    bool ran = false;
    // unshare changes only the calling thread, so a separate thread keeps the caller in the
    // namespace it was in.
    std::thread([&] {
        if (unshare(CLONE_NEWNET) != 0 || !setup()) {
            return;
        }
        ran = true;
        body();
    }).join();
    return ran;
}

bool RunWithTwoAdapters(const std::function<void()>& body) {
    return RunInNamespace(MakeAdapters, body);
}

bool RunWithMulticastLoopback(const std::function<void()>& body) {
    return RunInNamespace(MakeMulticastLoopback, body);
}

}  // namespace test
