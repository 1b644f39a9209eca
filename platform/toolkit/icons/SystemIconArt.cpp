/*
 * Draws the system icons from formulas and scales icon pixels, both through one renderer. A shape
 * is a function from a point of the unit square, with y growing downwards, to a colour; the
 * renderer samples it several times per pixel and averages, which smooths the edges at any size.
 * Each system icon is one such function, chosen by its id. Scaling wraps the source pixels as a
 * shape and renders that at the new size.
 */
#include "platform/toolkit/icons/SystemIconArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace plat::detail {
namespace {

constexpr std::uint32_t kBlue = 0xFF1E6FD9;
constexpr std::uint32_t kYellow = 0xFFF2C200;
constexpr std::uint32_t kRed = 0xFFD32F2F;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF202020;
constexpr std::uint32_t kGrey = 0xFFB0B0B0;
constexpr std::uint32_t kGreen = 0xFF3FA34D;
constexpr std::uint32_t kOrange = 0xFFF07A22;
constexpr std::uint32_t kNone = 0x00000000;

// The colour of a point of the unit square.
using Shape = std::function<std::uint32_t(double x, double y)>;

// Renders a shape with 4 × 4 samples per pixel, averaging colour and coverage.
IconPixels Render(const Shape& shape, int width, int height) {
    // Samples sit at the centres of a 4 × 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the pixel
    // along each axis.
    constexpr int kSamples = 4;
    IconPixels pixels{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // Holds the sum of alpha, then red, green and blue, each weighted by alpha.
            double sum[4] = {};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const std::uint32_t c =
                        shape((px + (sx + 0.5) / kSamples) / width, (py + (sy + 0.5) / kSamples) / height);
                    const double alpha = (c >> 24) / 255.0;
                    sum[0] += alpha;
                    for (int channel = 0; channel < 3; ++channel) {
                        // The weighting keeps transparent samples from darkening an edge. Channels
                        // 0, 1 and 2 shift by 16, 8 and 0.
                        sum[channel + 1] += alpha * ((c >> (16 - 8 * channel)) & 0xFF);
                    }
                }
            }
            // Coverage is averaged over all 16 samples, but colour only over the alpha gathered.
            // With 8 samples of kRed and 8 of kNone, alpha is 0.5 and rounds to 0x80, while the
            // colour stays D32F2F: 0x80D32F2F.
            const double alpha = sum[0] / (kSamples * kSamples);
            std::uint32_t out = static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24;
            // A pixel without any coverage stays 0, which also avoids dividing by zero.
            for (int channel = 0; channel < 3 && sum[0] > 0; ++channel) {
                out |= static_cast<std::uint32_t>(std::lround(sum[channel + 1] / sum[0])) << (16 - 8 * channel);
            }
            pixels.argb[static_cast<std::size_t>(py) * width + px] = out;
        }
    }
    return pixels;
}

bool InCircle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Left and top belong to the box, right and bottom do not, so boxes that share an edge do not
// overlap.
bool InBox(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

std::uint32_t Information(double x, double y) {
    if (!InCircle(x, y, 0.5, 0.5, 0.46)) {
        return kNone;
    }
    // The letter i: a dot above an upright bar.
    const bool mark = InCircle(x, y, 0.5, 0.28, 0.07) || InBox(x, y, 0.44, 0.42, 0.56, 0.78);
    return mark ? kWhite : kBlue;
}

std::uint32_t Warning(double x, double y) {
    // A triangle pointing up: its width grows with the height.
    const double half = (y - 0.08) * 0.5 / 0.84;
    // `half` runs from 0 at the tip (y = 0.08) to 0.5 at the base (y = 0.92). At y = 0.5 it is
    // 0.25, so the triangle spans x from 0.25 to 0.75.
    if (y < 0.08 || y > 0.92 || std::abs(x - 0.5) > half) {
        return kNone;
    }
    const bool mark = InBox(x, y, 0.455, 0.34, 0.545, 0.68) || InCircle(x, y, 0.5, 0.8, 0.055);
    return mark ? kBlack : kYellow;
}

std::uint32_t Error(double x, double y) {
    if (!InCircle(x, y, 0.5, 0.5, 0.46)) {
        return kNone;
    }
    // The two diagonals through the centre, each a band reaching 0.07 to either side vertically;
    // the box cuts off their ends.
    const bool inCross = InBox(x, y, 0.27, 0.27, 0.73, 0.73) &&
                         (std::abs((x - 0.5) - (y - 0.5)) < 0.07 || std::abs((x - 0.5) + (y - 0.5)) < 0.07);
    return inCross ? kWhite : kRed;
}

std::uint32_t Question(double x, double y) {
    if (!InCircle(x, y, 0.5, 0.5, 0.46)) {
        return kNone;
    }
    // A ring without its lower left quarter forms the hook of the question mark; the box and the
    // circle below add the stem and the dot.
    const bool arc = InCircle(x, y, 0.5, 0.38, 0.17) && !InCircle(x, y, 0.5, 0.38, 0.09) && !(x < 0.5 && y > 0.38);
    const bool mark = arc || InBox(x, y, 0.45, 0.5, 0.55, 0.64) || InCircle(x, y, 0.5, 0.76, 0.06);
    return mark ? kWhite : kBlue;
}

std::uint32_t Application(double x, double y) {
    if (!InBox(x, y, 0.06, 0.12, 0.94, 0.88)) {
        return kNone;
    }
    if (InBox(x, y, 0.06, 0.12, 0.94, 0.28)) {
        return kBlue;
    }
    // What the title strip and the white inside leave over is a grey frame 0.04 wide at the sides
    // and bottom.
    return InBox(x, y, 0.1, 0.28, 0.9, 0.84) ? kWhite : kGrey;
}

// Four tiles; points in the gap between them, from 0.47 to 0.53, match no pair and stay
// transparent.
std::uint32_t Logo(double x, double y) {
    const bool left = x >= 0.1 && x < 0.47;
    const bool right = x >= 0.53 && x < 0.9;
    const bool top = y >= 0.1 && y < 0.47;
    const bool bottom = y >= 0.53 && y < 0.9;
    if (top && left) {
        return kOrange;
    }
    if (top && right) {
        return kGreen;
    }
    if (bottom && left) {
        return kBlue;
    }
    return bottom && right ? kYellow : kNone;
}

}  // namespace

std::optional<IconPixels> DrawSystemIcon(int id, int width, int height) {
    switch (id) {
        case IDI_INFORMATION:
            return Render(Information, width, height);
        case IDI_WARNING:
            return Render(Warning, width, height);
        case IDI_ERROR:
            return Render(Error, width, height);
        case IDI_QUESTION:
            return Render(Question, width, height);
        case IDI_APPLICATION:
            return Render(Application, width, height);
        case IDI_WINLOGO:
            return Render(Logo, width, height);
        default:
            return std::nullopt;
    }
}

IconPixels ScaleIcon(const IconPixels& source, int width, int height) {
    // The same size returns an exact copy, free of resampling and rounding.
    if (source.width == width && source.height == height) {
        return source;
    }
    // Each sample takes the source pixel it falls in. Halving 32 × 32 to 16 × 16, the 16 samples
    // of a target pixel hit each of its four source pixels four times, which gives their mean. The
    // source must not be empty, as the clamps need an upper bound of at least 0.
    return Render(
        [&](double x, double y) {
            const int sx = std::clamp(static_cast<int>(x * source.width), 0, source.width - 1);
            const int sy = std::clamp(static_cast<int>(y * source.height), 0, source.height - 1);
            return source.argb[static_cast<std::size_t>(sy) * source.width + sx];
        },
        width, height);
}

}  // namespace plat::detail
