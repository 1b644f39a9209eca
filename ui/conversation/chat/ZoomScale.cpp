/*
 * Converts between zoom percentages and positions on a logarithmic slider, and steps the zoom
 * within its bounds.
 */
#include "ui/conversation/chat/ZoomScale.h"

#include <algorithm>
#include <cmath>

namespace conversation {

int ZoomScale::SliderPositionOf(int zoom) {
    // Rounds down: 150 has a log10 of about 2.1761, hence position 2176.
    return static_cast<int>(std::floor(std::log10(static_cast<double>(Clamped(zoom))) * 1000.0));
}

int ZoomScale::ZoomAt(int sliderPosition) {
    const int position = std::clamp(sliderPosition, kSliderMinimum, kSliderMaximum);
    return static_cast<int>(std::floor(std::pow(10.0, position / 1000.0)));
}

int ZoomScale::Clamped(int zoom) {
    return std::clamp(zoom, kMinimum, kMaximum);
}

std::optional<int> ZoomScale::Stepped(int current, int delta) {
    // Widened so that the sum cannot overflow before it is clamped: 990 with a delta of 20 gives
    // 1000.
    const long long target = static_cast<long long>(current) + delta;
    if (delta > 0 && current < kMaximum) {
        return static_cast<int>(std::min<long long>(target, kMaximum));
    }
    if (delta < 0 && current > kMinimum) {
        return static_cast<int>(std::max<long long>(target, kMinimum));
    }
    return std::nullopt;
}

}  // namespace conversation
