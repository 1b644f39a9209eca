#pragma once

#include <optional>

namespace conversation {

// The web view's zoom in the zoom dialog: percentages from 10 to 1000, on a logarithmic slider that works in
// thousandths of a decade (10 % at 1000, 100 % at 2000, 1000 % at 3000).
struct ZoomScale {
    static constexpr int kMinimum = 10;
    static constexpr int kMaximum = 1000;
    static constexpr int kSliderMinimum = 1000;
    static constexpr int kSliderMaximum = 3000;
    static constexpr int kDefault = 100;

    // floor(log10(zoom) × 1000), for a zoom within the range.
    static int SliderPositionOf(int zoom);
    // floor(10^(position / 1000)).
    static int ZoomAt(int sliderPosition);
    // Within 10 to 1000, for showing a zoom read from the view.
    static int Clamped(int zoom);
    // The zoom a step of the spin control by `delta` sets from `current`, clamped to the range; none at a bound the
    // step goes beyond, which the control then handles itself.
    static std::optional<int> Stepped(int current, int delta);
};

}  // namespace conversation
