/*
 * Runs TakeEvents before the handler, so that the handler reads current values.
 */
#include "platform/audio/MixerWatch.h"

namespace plat {

MixerWatch::MixerWatch(std::shared_ptr<DeviceMixer> mixer, std::function<void()> handler)
    : m_mixer(std::move(mixer)), m_handler(std::move(handler)), m_watch(m_mixer->PollDescriptors(), [this] {
          m_mixer->TakeEvents();
          m_handler();
      }) {}

}  // namespace plat
