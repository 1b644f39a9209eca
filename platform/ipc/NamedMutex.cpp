#include "platform/ipc/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>

#include "platform/ipc/ObjectNames.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

// A named object is a lock file in the runtime folder: every living handle holds a shared lock on it, so an
// exclusive attempt succeeds only for the first one.
class NamedMutexObject final : public detail::KernelObject {
public:
    explicit NamedMutexObject(UniqueFd file) : m_file(std::move(file)) {}
    bool IsSignalled() const override { return false; }

private:
    UniqueFd m_file;
};

// Every process of the user opens the same files, so they are made when missing and shared, never new.
UniqueFd OpenShared(int folder, const std::string& name) {
    return UniqueFd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

}  // namespace

HANDLE CreateMutex(const std::wstring& name) {
    const UniqueFd folder = OpenRuntimeFolder();
    const std::string fileName = detail::ObjectFileName("mutex-", name);
    // The guard serialises the test-and-register step between processes: flock cannot turn an exclusive lock
    // into a shared one atomically.
    const UniqueFd guard = folder.IsValid() ? OpenShared(folder.Get(), fileName + ".guard") : UniqueFd();
    UniqueFd file = guard.IsValid() ? OpenShared(folder.Get(), fileName) : UniqueFd();
    if (!file.IsValid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ::flock(guard.Get(), LOCK_EX);
    const bool first = ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
    ::flock(file.Get(), LOCK_SH);
    std::lock_guard lock(detail::KernelMutex());
    HANDLE handle = detail::Handles().Add(std::make_shared<NamedMutexObject>(std::move(file)));
    SetLastError(first ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace plat
