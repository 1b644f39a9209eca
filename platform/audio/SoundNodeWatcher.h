#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/kernel/UniqueFd.h"

namespace plat {

// Watches the ALSA device folder (/dev/snd, or a test's) for device nodes made, removed and changed, by inotify;
// while the folder does not exist, its parent is watched until it appears, and the nodes it then holds count as made.
// ALSA's control events would tell only changes of a card that exists already. The handler runs on the watcher's own
// thread, a plain one blocked in poll; the nodes there at the start are its first calls.
class SoundNodeWatcher {
public:
    enum class NodeEvent {
        Found,  // there at the start
        Made,
        Removed,
        Changed,  // its owner or permissions, as udev sets them once the kernel made the node
    };
    using Handler = std::function<void(NodeEvent event, const std::string& node)>;

    static constexpr const char* kDeviceFolder = "/dev/snd";

    SoundNodeWatcher(std::filesystem::path folder, Handler handler);
    // Stops and joins the thread.
    ~SoundNodeWatcher();
    SoundNodeWatcher(const SoundNodeWatcher&) = delete;
    SoundNodeWatcher& operator=(const SoundNodeWatcher&) = delete;

    // False when inotify could not be set up; nothing is then watched.
    bool IsWatching() const { return m_thread.joinable(); }

private:
    bool WatchFolder();
    void Loop();
    void HandleEvents();
    void ReportNodes(NodeEvent event);

    const std::filesystem::path m_folder;
    const Handler m_handler;
    UniqueFd m_inotify;
    UniqueFd m_stop;
    int m_folderWatch = -1;
    int m_parentWatch = -1;
    std::thread m_thread;
};

}  // namespace plat
