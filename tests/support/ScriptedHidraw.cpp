/*
 * Plays hidraw devices over socket pairs. Opening a listed path creates a pair: the caller gets
 * one end and the other is kept under the path, where the test sends input reports and collects
 * output reports. A path has to be added before it can be opened, and opened before a report can
 * reach anyone. One mutex guards the device list and the kept ends.
 */
#include "tests/support/ScriptedHidraw.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace test {

std::vector<std::uint8_t> ScriptedHidraw::PedalDescriptor() {
    return {0x05, 0x0C,                    // usage page: consumer
            0x09, 0x01,                    // usage: consumer control
            0xA1, 0x01,                    // collection: application
            0x15, 0x00, 0x26, 0xFF, 0x00,  // logical 0 to 255
            0x75, 0x08, 0x95, 0x03,        // 3 fields of 8 bits
            0x81, 0x02,                    // input
            0xC0};
}

void ScriptedHidraw::Add(plat::HidrawDevice device) {
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
}

std::size_t ScriptedHidraw::Send(const std::string& path, std::span<const std::uint8_t> report) {
    std::lock_guard lock(m_mutex);
    std::size_t sent = 0;
    auto [first, last] = m_ends.equal_range(path);
    for (auto it = first; it != last; ++it) {
        // The kept end outlives the caller's; MSG_NOSIGNAL turns a send to a closed descriptor
        // into an error, which is not counted, instead of a SIGPIPE that would end the test.
        if (::send(it->second.Get(), report.data(), report.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(report.size())) {
            ++sent;
        }
    }
    return sent;
}

std::vector<std::vector<std::uint8_t>> ScriptedHidraw::TakeWritten(const std::string& path) {
    std::lock_guard lock(m_mutex);
    std::vector<std::vector<std::uint8_t>> reports;
    auto [first, last] = m_ends.equal_range(path);
    for (auto it = first; it != last; ++it) {
        std::uint8_t report[64];
        // Each recv takes one whole report; the loop ends when none is waiting (-1) or the other
        // end is closed (0).
        for (ssize_t size; (size = ::recv(it->second.Get(), report, sizeof(report), MSG_DONTWAIT)) > 0;) {
            reports.emplace_back(report, report + size);
        }
    }
    return reports;
}

std::vector<plat::HidrawDevice> ScriptedHidraw::List() {
    std::lock_guard lock(m_mutex);
    return m_devices;
}

plat::UniqueFd ScriptedHidraw::Open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (std::none_of(m_devices.begin(), m_devices.end(), [&](const auto& device) { return device.path == path; })) {
        errno = ENOENT;
        return {};
    }
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return {};
    }
    // One entry per open: after two opens of a path, a report goes out twice and Send can return
    // 2.
    m_ends.emplace(path, plat::UniqueFd(ends[0]));
    return plat::UniqueFd(ends[1]);
}

ScopedHidraw::ScopedHidraw() : m_devices(std::make_shared<ScriptedHidraw>()) {
    plat::SetHidrawBackend(m_devices);
}

ScopedHidraw::~ScopedHidraw() {
    plat::SetHidrawBackend(nullptr);
}

}  // namespace test
