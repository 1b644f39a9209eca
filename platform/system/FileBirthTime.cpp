/*
 * Asks statx for a descriptor's creation time and converts it to 100-nanosecond ticks on the
 * FILETIME scale.
 */
#include "platform/system/FileBirthTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace plat {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::uint64_t kNanosecondsPerTick = 100;

}  // namespace

bool GetFileBirthTime(int fd, FILETIME* time) {
    struct statx status {};
    // The call can succeed without supplying a birth time, so the returned mask is checked too.
    if (time == nullptr || ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0 || status.stx_btime.tv_sec < 0) {
        return false;
    }
    time->value = kUnixEpochFileTime + static_cast<std::uint64_t>(status.stx_btime.tv_sec) * kTicksPerSecond +
                  status.stx_btime.tv_nsec / kNanosecondsPerTick;
    return true;
}

}  // namespace plat
