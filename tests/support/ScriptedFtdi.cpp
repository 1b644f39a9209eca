/*
 * Answers device searches from a list the test fills; one mutex guards list and counter, so a test
 * can add devices while another thread searches.
 */
#include "tests/support/ScriptedFtdi.h"

namespace test {

void ScriptedFtdi::Add(plat::FtdiDevice device) {
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
}

std::size_t ScriptedFtdi::Searches() {
    std::lock_guard lock(m_mutex);
    return m_searches;
}

int ScriptedFtdi::List(std::vector<plat::FtdiDevice>& devices) {
    std::lock_guard lock(m_mutex);
    ++m_searches;
    devices = m_devices;
    // The list replaces what the caller's vector held.
    return static_cast<int>(m_devices.size());
}

ScopedFtdi::ScopedFtdi() : m_devices(std::make_shared<ScriptedFtdi>()) {
    plat::SetFtdiBackend(m_devices);
}

ScopedFtdi::~ScopedFtdi() {
    plat::SetFtdiBackend(nullptr);
}

}  // namespace test
