/*
 * Takes the waiting changes when the card's descriptors become ready and passes them to the
 * handler one by one.
 */
#include "platform/audio/JackWatch.h"

namespace plat {

JackWatch::JackWatch(std::unique_ptr<CardJacks> jacks, Handler handler)
    : m_jacks(std::move(jacks)), m_handler(std::move(handler)), m_watch(m_jacks->PollDescriptors(), [this] {
          for (const JackChange& change : m_jacks->TakeChanges()) {
              m_handler(change);
          }
      }) {}

}  // namespace plat
