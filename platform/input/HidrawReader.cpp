/*
 * Waits on a thread of its own for either a report or a stop signal, and passes framed reports to
 * the handler. The destructor signals the eventfd and joins, so the handler must not destroy its
 * own reader.
 */
#include "platform/input/HidrawReader.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

#include "platform/input/HidReport.h"

namespace plat::detail {

// The thread starts in the last initializer, when the members that Loop uses are already built;
// m_thread must stay the last member.
HidrawReader::HidrawReader(UniqueFd device, HidReportLayout layout, ReportHandler handler)
    : m_device(std::move(device)),
      m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_layout(layout),
      m_handler(std::move(handler)),
      m_thread([this] { Loop(); }) {}

HidrawReader::~HidrawReader() {
    const std::uint64_t one = 1;
    (void)!::write(m_stop.Get(), &one, sizeof(one));
    m_thread.join();
}

void HidrawReader::Loop() {
    std::vector<BYTE> buffer(HidReadSize(m_layout));
    pollfd fds[2] = {{m_device.Get(), POLLIN, 0}, {m_stop.Get(), POLLIN, 0}};
    while (!buffer.empty()) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at before the device, so that a steady stream of reports cannot hold up the
        // destructor.
        if (fds[1].revents != 0) {
            return;
        }
        const ssize_t count = ::read(m_device.Get(), buffer.data(), buffer.size());
        if (count > 0) {
            m_handler(FrameHidReport(std::span(buffer.data(), static_cast<std::size_t>(count)), m_layout));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The device was unplugged (ENODEV) or its other end closed.
            return;
        }
    }
}

}  // namespace plat::detail
