/*
 * Hands each line to one replaceable process-wide sink, under a lock that stays held during the
 * sink's call, so a sink must not log through here itself.
 */
#include "platform/audio/SoundSystemLog.h"

#include <mutex>

namespace plat {
namespace {

struct Sink {
    std::mutex mutex;
    std::function<void(std::wstring_view)> write;
};

Sink& TheSink() {
    // Never deleted, so threads may still write while static objects are destroyed at exit.
    static auto* sink = new Sink;
    return *sink;
}

}  // namespace

void SetSoundSystemLog(std::function<void(std::wstring_view line)> sink) {
    std::lock_guard lock(TheSink().mutex);
    TheSink().write = std::move(sink);
}

void WriteSoundSystemLog(std::wstring_view line) {
    std::lock_guard lock(TheSink().mutex);
    if (TheSink().write) {
        TheSink().write(line);
    }
}

}  // namespace plat
