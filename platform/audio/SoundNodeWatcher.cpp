/*
 * Reports the entries of a folder, and their later changes, to a handler by means of inotify. If
 * the folder does not exist yet, its parent is watched until it appears. Apart from the
 * constructor's first watch, the work is done on one thread, which sleeps in poll until inotify or
 * the stop eventfd wakes it. The handler runs on that thread, so it must not destroy the watcher,
 * whose destructor joins it.
 */
#include "platform/audio/SoundNodeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plat {
namespace {

SoundNodeWatcher::NodeEvent EventOf(std::uint32_t mask) {
    using NodeEvent = SoundNodeWatcher::NodeEvent;
    if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        return NodeEvent::Made;
    }
    // The folder's watch asks for two more events, IN_DELETE and IN_MOVED_FROM, and both mean that
    // the name is gone.
    return (mask & IN_ATTRIB) != 0 ? NodeEvent::Changed : NodeEvent::Removed;
}

}  // namespace

SoundNodeWatcher::SoundNodeWatcher(std::filesystem::path folder, Handler handler)
    : m_folder(std::move(folder)),
      m_handler(std::move(handler)),
      m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!m_inotify.IsValid() || !m_stop.IsValid()) {
        // Without a thread the watcher stays silent, and the destructor has nothing to join.
        return;
    }
    if (!WatchFolder()) {
        m_parentWatch = ::inotify_add_watch(m_inotify.Get(), m_folder.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
        if (m_parentWatch < 0) {
            return;
        }
    }
    m_thread = std::thread([this] { Loop(); });
}

SoundNodeWatcher::~SoundNodeWatcher() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        (void)::write(m_stop.Get(), &one, sizeof(one));
        m_thread.join();
    }
}

bool SoundNodeWatcher::WatchFolder() {
    m_folderWatch = ::inotify_add_watch(m_inotify.Get(), m_folder.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB);
    return m_folderWatch >= 0;
}

void SoundNodeWatcher::Loop() {
    if (m_folderWatch >= 0) {
        // The watch is already in place, so an entry made during the listing is not missed, though
        // it may be reported twice, as Found and as Made.
        ReportNodes(NodeEvent::Found);
    }
    pollfd fds[2] = {{m_inotify.Get(), POLLIN, 0}, {m_stop.Get(), POLLIN, 0}};
    while (::poll(fds, 2, -1) >= 0 || errno == EINTR) {
        // Stop is looked at first, so destruction does not wait for events still queued.
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents != 0) {
            HandleEvents();
        }
    }
}

void SoundNodeWatcher::ReportNodes(NodeEvent event) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        m_handler(event, entry.path().filename().string());
    }
}

void SoundNodeWatcher::HandleEvents() {
    alignas(inotify_event) char buffer[4096];
    // The descriptor does not block: read fails once the queue is empty, which ends the loop.
    for (ssize_t size; (size = ::read(m_inotify.Get(), buffer, sizeof(buffer))) > 0;) {
        for (ssize_t offset = 0; offset < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Events vary in length, as len counts the name with its padding: a 16-byte head and a
            // len of 16 move the offset on by 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string name = event->len > 0 ? event->name : "";
            // The watch is added before the listing here too. Once it succeeds, m_folderWatch is
            // no longer negative and this branch is not taken again.
            if (event->wd == m_parentWatch && name == m_folder.filename().string() && m_folderWatch < 0 &&
                WatchFolder()) {
                ReportNodes(NodeEvent::Made);
            } else if (event->wd == m_folderWatch && !name.empty()) {
                m_handler(EventOf(event->mask), name);
            }
        }
    }
}

}  // namespace plat
