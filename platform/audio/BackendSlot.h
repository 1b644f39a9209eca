#pragma once

#include <memory>
#include <mutex>

namespace plat {

// The backend a test put in place of the system's, read and replaced from any thread.
template <class Backend>
class BackendSlot {
public:
    void Set(std::shared_ptr<Backend> backend) {
        std::lock_guard lock(m_mutex);
        m_backend = std::move(backend);
    }
    std::shared_ptr<Backend> Get() {
        std::lock_guard lock(m_mutex);
        return m_backend;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Backend> m_backend;
};

}  // namespace plat
