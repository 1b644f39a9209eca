#pragma once

#include "platform/kernel/Types.h"

namespace plat {

// Hue in degrees (0 ≤ hue < 360), saturation and value from 0 to 1.
struct Hsv {
    float hue = 0;
    float saturation = 0;
    float value = 0;
};

struct Rgb {
    BYTE red = 0;
    BYTE green = 0;
    BYTE blue = 0;
};

// Grey (the spread of the channels below 0.001) has hue and saturation 0.
Hsv RgbToHsv(BYTE red, BYTE green, BYTE blue);
// The sector formula; each channel × 255 truncated.
Rgb HsvToRgb(float hue, float saturation, float value);
// Recolours one colour: the hue shifted (wrapping at 360), saturation and value multiplied and kept within 0 to 1.
void AdjustHsv(BYTE red, BYTE green, BYTE blue, BYTE& outRed, BYTE& outGreen, BYTE& outBlue, float hueShift,
               float saturationFactor, float valueFactor);

}  // namespace plat
