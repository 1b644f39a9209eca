#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/inet/CurlTransfer.h"
#include "platform/kernel/Types.h"

namespace plat::detail {

// What a handle passes on to the handles opened under it: each copies its parent's at creation.
struct InternetContext {
    std::string agent;
    ProxySetting proxy;
    std::string host;
    WORD port = 0;
    TransferTimeouts timeouts;
    std::optional<std::string> proxyUser;
    std::optional<std::string> proxyPassword;
};

// The object behind a session or connection handle, and the base of requests. Options may be set from any thread;
// Cancel too, and it stays in force for the object and everything opened under it.
class InternetObject {
public:
    enum class Kind { Session, Connection, Request };

    InternetObject(Kind kind, std::shared_ptr<InternetObject> parent, InternetContext context);
    virtual ~InternetObject() = default;
    InternetObject(const InternetObject&) = delete;
    InternetObject& operator=(const InternetObject&) = delete;

    Kind GetKind() const { return m_kind; }
    // Whether `ancestor` is this object or one it was opened under.
    bool IsWithin(const InternetObject& ancestor) const;
    InternetContext Context() const;

    // Each gives ERROR_SUCCESS or the error.
    DWORD SetOption(DWORD option, DWORD value);
    DWORD SetOption(DWORD option, std::string_view text);
    DWORD QueryOption(DWORD option, DWORD* value) const;

    virtual void Cancel();
    // Whether this object or one it was opened under was cancelled.
    bool IsCancelled() const;

protected:
    mutable std::mutex m_mutex;

private:
    const Kind m_kind;
    const std::shared_ptr<InternetObject> m_parent;
    // Guarded by m_mutex.
    InternetContext m_context;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace plat::detail
