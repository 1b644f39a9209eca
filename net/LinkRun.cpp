/*
 * Sets up the state of one link run, with the read buffer at its full size from the start.
 */
#include "net/LinkRun.h"

namespace {

constexpr std::size_t kReadSize = 4096;

}  // namespace

LinkRun::LinkRun(std::shared_ptr<std::atomic<bool>> stop, CConnectionSubscription* subscription,
                 std::shared_ptr<Crypt::CRsa> keyPair)
    : stop(std::move(stop)),
      subscription(subscription),
      keyPair(std::move(keyPair)),
      pipeContext({}, nullptr, true),
      readBuffer(kReadSize) {}
