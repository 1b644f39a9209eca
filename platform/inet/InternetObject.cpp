/*
 * Keeps the settings and the cancelled flag of one node in a tree of handles. Settings are read
 * and written under m_mutex, while parent links are const and the flag is atomic, so walks up the
 * tree take no lock. Cancelling here marks one object only; its descendants find out by asking
 * their ancestors.
 */
#include "platform/inet/InternetObject.h"

#include "platform/inet/WinInet.h"

namespace plat::detail {
namespace {

// The time-out that `option` names, const or not as `timeouts` is; null for any other option.
template <class Timeouts>
auto* TimeoutSlot(Timeouts& timeouts, DWORD option) {
    switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
            return &timeouts.connectMs;
        case INTERNET_OPTION_SEND_TIMEOUT:
            return &timeouts.sendMs;
        case INTERNET_OPTION_RECEIVE_TIMEOUT:
            return &timeouts.receiveMs;
        default:
            // The cast gives this branch the same pointer type as the others, const or not, which
            // the deduced return type requires.
            return static_cast<decltype(&timeouts.connectMs)>(nullptr);
    }
}

}  // namespace

InternetObject::InternetObject(Kind kind, std::shared_ptr<InternetObject> parent, InternetContext context)
    : m_kind(kind), m_parent(std::move(parent)), m_context(std::move(context)) {}

bool InternetObject::IsWithin(const InternetObject& ancestor) const {
    // Starts at this object, so an object counts as within itself.
    for (const InternetObject* object = this; object; object = object->m_parent.get()) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

InternetContext InternetObject::Context() const {
    // The copy is made under the lock, so the caller gets a consistent snapshot that later
    // SetOption calls leave alone.
    std::lock_guard lock(m_mutex);
    return m_context;
}

DWORD InternetObject::SetOption(DWORD option, DWORD value) {
    std::lock_guard lock(m_mutex);
    DWORD* slot = TimeoutSlot(m_context.timeouts, option);
    if (!slot) {
        return ERROR_INTERNET_INVALID_OPTION;
    }
    *slot = value;
    return ERROR_SUCCESS;
}

DWORD InternetObject::SetOption(DWORD option, std::string_view text) {
    std::lock_guard lock(m_mutex);
    if (option == INTERNET_OPTION_PROXY_USERNAME) {
        // An empty text still sets the optional, and InternetRequest then takes credentials as
        // present.
        m_context.proxyUser = std::string(text);
    } else if (option == INTERNET_OPTION_PROXY_PASSWORD) {
        m_context.proxyPassword = std::string(text);
    } else {
        return ERROR_INTERNET_INVALID_OPTION;
    }
    return ERROR_SUCCESS;
}

DWORD InternetObject::QueryOption(DWORD option, DWORD* value) const {
    std::lock_guard lock(m_mutex);
    const DWORD* slot = TimeoutSlot(m_context.timeouts, option);
    if (!slot) {
        return ERROR_INTERNET_INVALID_OPTION;
    }
    *value = *slot;
    return ERROR_SUCCESS;
}

void InternetObject::Cancel() {
    m_cancelled = true;
}

bool InternetObject::IsCancelled() const {
    for (const InternetObject* object = this; object; object = object->m_parent.get()) {
        if (object->m_cancelled) {
            return true;
        }
    }
    return false;
}

}  // namespace plat::detail
