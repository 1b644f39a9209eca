#include "platform/audio/MixerWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>

namespace plat {

MixerWatch::MixerWatch(std::shared_ptr<DeviceMixer> mixer, std::function<void()> handler)
    : m_mixer(std::move(mixer)), m_handler(std::move(handler)), m_stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    std::vector<pollfd> descriptors = m_mixer->PollDescriptors();
    if (descriptors.empty() || !m_stop.IsValid()) {
        return;
    }
    descriptors.push_back({m_stop.Get(), POLLIN, 0});
    m_watching = true;
    m_thread = std::thread([this, descriptors = std::move(descriptors)]() mutable { Loop(std::move(descriptors)); });
}

MixerWatch::~MixerWatch() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        (void)::write(m_stop.Get(), &one, sizeof(one));
        m_thread.join();
    }
}

void MixerWatch::Loop(std::vector<pollfd> descriptors) {
    Watch(descriptors);
    m_watching = false;
}

// Returns when stopped, through the stop descriptor, the last one. A mixer descriptor in error (its card is gone)
// ends the watch too, as it would otherwise be ready again at once, forever.
void MixerWatch::Watch(std::vector<pollfd>& descriptors) {
    for (;;) {
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (descriptors.back().revents != 0) {
            return;
        }
        const auto mixerDescriptors = std::span(descriptors).first(descriptors.size() - 1);
        if (std::any_of(mixerDescriptors.begin(), mixerDescriptors.end(), [](const pollfd& descriptor) {
                return (descriptor.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            })) {
            return;
        }
        if (std::any_of(mixerDescriptors.begin(), mixerDescriptors.end(),
                        [](const pollfd& descriptor) { return descriptor.revents != 0; })) {
            m_mixer->TakeEvents();
            m_handler();
        }
    }
}

}  // namespace plat
