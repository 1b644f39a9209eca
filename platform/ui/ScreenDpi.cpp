/*
 * Answers with the result of a replaceable function, or with the standard value while none is
 * installed.
 */
#include "platform/ui/ScreenDpi.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex& SourceMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<int()>& Source() {
    static auto* source = new std::function<int()>;
    return *source;
}

}  // namespace

int ScreenDpi() {
    std::function<int()> source;
    {
        std::lock_guard lock(SourceMutex());
        // Copied so that it can be called after the mutex is released; a source may then take its
        // time or install another.
        source = Source();
    }
    return source ? source() : kStandardDpi;
}

void SetScreenDpiSource(std::function<int()> source) {
    std::lock_guard lock(SourceMutex());
    Source() = std::move(source);
}

}  // namespace plat
