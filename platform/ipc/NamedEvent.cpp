#include "platform/ipc/NamedEvent.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ipc/NamedEventListener.h"
#include "platform/ipc/ObjectNames.h"
#include "platform/ipc/Paths.h"
#include "platform/ipc/PeerSocket.h"
#include "platform/kernel/EventObject.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

// A named event is a folder in the runtime folder holding one listening socket per process that holds the event,
// and a guard file. Each process keeps its own copy of the state; a change made by one process is sent to every
// other socket and answered before SetEvent or ResetEvent returns. Opening, and sending a change, happen under an
// exclusive lock on the guard, so an opener reads a state that no change is half-way through.
constexpr const char* kGuardName = "guard";

bool IsSocket(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_SOCK;
    }
    struct stat info {};
    return ::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode);
}

// The names of the sockets in the open folder, read through a descriptor of its own.
std::vector<std::string> SocketNames(int folderFd) {
    std::vector<std::string> names;
    const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0) {
            ::close(listing);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (IsSocket(folderFd, *entry)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    return names;
}

// A request to every other holder; a socket whose holder died is removed on the way. Whether any answered.
bool SendToPeers(int folderFd, const std::string& own, char command, char& reply) {
    bool answered = false;
    for (const auto& peer : SocketNames(folderFd)) {
        if (peer == own) {
            continue;
        }
        char answer = 0;
        const detail::ExchangeResult result = detail::Exchange(folderFd, peer, command, answer);
        if (result == detail::ExchangeResult::Gone) {
            ::unlinkat(folderFd, peer.c_str(), 0);
        } else if (result == detail::ExchangeResult::Replied && !answered) {
            answered = true;
            reply = answer;
        }
    }
    return answered;
}

// Holds the guard of a named event's folder exclusively for the length of a scope.
class GuardLock {
public:
    explicit GuardLock(int guardFd) : m_fd(guardFd) { ::flock(m_fd, LOCK_EX); }
    ~GuardLock() { ::flock(m_fd, LOCK_UN); }
    GuardLock(const GuardLock&) = delete;
    GuardLock& operator=(const GuardLock&) = delete;

private:
    int m_fd;
};

// The open files of a named event's folder.
struct FolderFiles {
    int folderFd = -1;
    int guardFd = -1;

    void Close() {
        for (int fd : {folderFd, guardFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

// This process's share of a named event.
class NamedEventObject final : public detail::EventObject {
public:
    NamedEventObject(bool state, FolderFiles files, std::string socketName, int socket)
        : EventObject(true, state),
          m_files(std::move(files)),
          m_socketName(std::move(socketName)),
          m_socket(socket),
          m_owner(::getpid()) {}

    // May run with the kernel mutex held: it only unregisters and removes files. In a forked child the socket
    // belongs to the parent and stays.
    ~NamedEventObject() override {
        if (::getpid() == m_owner) {
            detail::NamedEventListener::Instance().Remove(m_socket);
            ::unlinkat(m_files.folderFd, m_socketName.c_str(), 0);
        }
        m_files.Close();
    }

    void Publish(bool state) override {
        GuardLock lock(m_files.guardFd);
        char reply = 0;
        SendToPeers(m_files.folderFd, m_socketName, state ? detail::kNamedEventSet : detail::kNamedEventReset, reply);
    }

private:
    FolderFiles m_files;
    std::string m_socketName;
    int m_socket;
    pid_t m_owner;
};

std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// This process's named events by name; two handles of one name share one object, as they do on Windows.
std::map<std::wstring, std::weak_ptr<NamedEventObject>>& Registry() {
    static auto* registry = new std::map<std::wstring, std::weak_ptr<NamedEventObject>>;
    return *registry;
}

// A forked child holds none of its parent's named events: it starts with an empty registry and listener. The locks
// are taken in the order that CreateNamedEvent takes them.
void PrepareFork() {
    RegistryMutex().lock();
    detail::NamedEventListener::Instance().LockForFork();
}

void ResumeParent() {
    detail::NamedEventListener::Instance().UnlockInParent();
    RegistryMutex().unlock();
}

void ResetChild() {
    detail::NamedEventListener::Instance().ResetInChild();
    Registry().clear();
    RegistryMutex().unlock();
}

HANDLE AddHandle(std::shared_ptr<NamedEventObject> object, bool existed) {
    std::lock_guard lock(detail::KernelMutex());
    HANDLE handle = detail::Handles().Add(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

bool OpenFolder(const std::wstring& name, FolderFiles& files) {
    const UniqueFd runtime = OpenRuntimeFolder();
    if (!runtime.IsValid()) {
        return false;
    }
    files.folderFd = OpenPrivateFolderAt(runtime.Get(), detail::ObjectFileName("event-", name).c_str()).Release();
    files.guardFd =
        files.folderFd < 0 ? -1 : ::openat(files.folderFd, kGuardName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    return files.guardFd >= 0;
}

// Unique among the sockets of this process, and across processes through the process id.
std::string NextSocketName() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

HANDLE CreateNamedEvent(const std::wstring& name) {
    static std::once_flag forkHandlers;
    std::call_once(forkHandlers, [] { ::pthread_atfork(PrepareFork, ResumeParent, ResetChild); });
    std::lock_guard registryLock(RegistryMutex());
    if (auto existing = Registry()[name].lock()) {
        return AddHandle(std::move(existing), true);
    }
    FolderFiles files;
    if (!OpenFolder(name, files)) {
        files.Close();
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::shared_ptr<NamedEventObject> object;
    bool existed = false;
    {
        GuardLock lock(files.guardFd);
        char state = '0';
        const std::string socketName = NextSocketName();
        existed = SendToPeers(files.folderFd, socketName, detail::kNamedEventQuery, state);
        if (const int socket = detail::ListenAt(files.folderFd, socketName); socket >= 0) {
            object = std::make_shared<NamedEventObject>(state == '1', files, socketName, socket);
            detail::NamedEventListener::Instance().Add(socket, object);
        }
    }
    if (!object) {
        files.Close();
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Registry()[name] = object;
    return AddHandle(std::move(object), existed);
}

void SetNamedEventPeerUser(std::optional<uid_t> user) {
    detail::NamedEventListener::Instance().SetAcceptedUser(user);
}

}  // namespace plat
