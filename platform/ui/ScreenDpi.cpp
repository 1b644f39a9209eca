#include "platform/ui/ScreenDpi.h"

#include <utility>

namespace plat {
namespace {

std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}

}  // namespace

int ScreenDpi() {
    const auto& source = Source();
    return source ? source() : kStandardDpi;
}

void SetScreenDpiSource(std::function<int()> source) {
    Source() = std::move(source);
}

}  // namespace plat
