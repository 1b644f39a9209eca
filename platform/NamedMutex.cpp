#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

#include "platform/Paths.h"
#include "platform/Thread.h"
#include "platform/detail/Kernel.h"
#include "platform/detail/ObjectNames.h"

namespace plat {
namespace {

// A named object is a lock file in the runtime folder: every living handle holds a shared lock on it, so an
// exclusive attempt succeeds only for the first one.
class NamedMutexObject final : public detail::KernelObject {
public:
    explicit NamedMutexObject(int fd) : m_fd(fd) {}
    ~NamedMutexObject() override { ::close(m_fd); }
    bool IsSignalled() const override { return false; }

private:
    int m_fd;
};

int OpenPrivate(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

HANDLE CreateMutex(const std::wstring& name) {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string fileName = detail::ObjectFileName("mutex-", name);
    const std::filesystem::path file = folder / fileName;
    // The guard serialises the test-and-register step between processes: flock cannot turn an exclusive lock
    // into a shared one atomically.
    const int guard = OpenPrivate(folder / (fileName + ".guard"));
    const int fd = OpenPrivate(file);
    if (guard < 0 || fd < 0) {
        for (int open : {guard, fd}) {
            if (open >= 0) {
                ::close(open);
            }
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ::flock(guard, LOCK_EX);
    const bool first = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::flock(fd, LOCK_SH);
    ::close(guard);
    std::lock_guard lock(detail::KernelMutex());
    HANDLE handle = detail::Handles().Add(std::make_shared<NamedMutexObject>(fd));
    SetLastError(first ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace plat
