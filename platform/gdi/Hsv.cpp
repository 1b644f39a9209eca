/*
 * Converts colours between RGB bytes and hue, saturation and value, and recolours one by way of
 * that form. AdjustHsv calls RgbToHsv, changes the three numbers and returns through HsvToRgb,
 * with WrapHue and Channel keeping hues and channels in range.
 */
#include "platform/gdi/Hsv.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

BYTE Channel(float unit) {
    return static_cast<BYTE>(std::clamp(unit, 0.0f, 1.0f) * 255.0f);
}

float WrapHue(float hue) {
    // fmod keeps the sign of its argument: 750 becomes 30, but -30 stays -30 and needs the 360
    // added below to give 330.
    hue = std::fmod(hue, 360.0f);
    return hue < 0 ? hue + 360.0f : hue;
}

}  // namespace

Hsv RgbToHsv(BYTE red, BYTE green, BYTE blue) {
    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float maximum = std::max({r, g, b});
    const float delta = maximum - std::min({r, g, b});
    Hsv hsv{0, 0, maximum};
    // Leaves before the divisions below, whose divisors would be zero for black and for grey.
    if (maximum == 0 || delta < 0.001f) {
        return hsv;
    }
    hsv.saturation = delta / maximum;
    if (r == maximum) {
        hsv.hue = 60 * ((g - b) / delta);
    } else if (g == maximum) {
        hsv.hue = 60 * ((b - r) / delta + 2);
    } else {
        hsv.hue = 60 * ((r - g) / delta + 4);
    }
    // Only the red case can be negative: for (255, 0, 51) it gives 60 × -0.2 = -12, which becomes
    // 348.
    if (hsv.hue < 0) {
        hsv.hue += 360;
    }
    return hsv;
}

Rgb HsvToRgb(float hue, float saturation, float value) {
    // Hue 90 at full saturation and value is sector 1, fraction 0.5, so q is 0.5 and the result
    // (127, 255, 0).
    const float sectorStart = std::floor(WrapHue(hue) / 60.0f);
    const float fraction = WrapHue(hue) / 60.0f - sectorStart;
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * fraction);
    const float t = value * (1 - saturation * (1 - fraction));
    // Adding 360 to a tiny negative hue can round to exactly 360, which is sector 6; the remainder
    // turns it back into sector 0.
    switch (static_cast<int>(sectorStart) % 6) {
        case 0:
            return {Channel(value), Channel(t), Channel(p)};
        case 1:
            return {Channel(q), Channel(value), Channel(p)};
        case 2:
            return {Channel(p), Channel(value), Channel(t)};
        case 3:
            return {Channel(p), Channel(q), Channel(value)};
        case 4:
            return {Channel(t), Channel(p), Channel(value)};
        default:
            return {Channel(value), Channel(p), Channel(q)};
    }
}

void AdjustHsv(BYTE red, BYTE green, BYTE blue, BYTE& outRed, BYTE& outGreen, BYTE& outBlue, float hueShift,
               float saturationFactor, float valueFactor) {
    const Hsv hsv = RgbToHsv(red, green, blue);
    const Rgb rgb = HsvToRgb(WrapHue(hsv.hue + hueShift), std::clamp(hsv.saturation * saturationFactor, 0.0f, 1.0f),
                             std::clamp(hsv.value * valueFactor, 0.0f, 1.0f));
    outRed = rgb.red;
    outGreen = rgb.green;
    outBlue = rgb.blue;
}

}  // namespace plat
