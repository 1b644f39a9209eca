#pragma once

#include <string>

#include "platform/ui/Messages.h"

namespace dialogs {

// What the playback gain dialog shows and where, apart from any window.
namespace playback_gain {

constexpr int kMinimumGain = -20;
constexpr int kMaximumGain = 20;
constexpr int kTickFrequency = 2;
// Every control keeps this far from the client area's edges and from its neighbours.
constexpr int kMargin = 12;

// The gain as the value label shows it: always signed, after one blank (" +0 dB", " -20 dB").
std::wstring ValueText(int gain);

// The sizes the layout starts from, as the controls report them: the OK button's and the trackbar's client sizes
// and the single-line widths of the caption and of the value label at its widest.
struct Measures {
    plat::SIZE button{0, 0};
    plat::SIZE trackbar{0, 0};
    int captionWidth = 0;
    int valueWidth = 0;
};

// The client size, the window's least width and every control's place: a row of the caption, the value label, the
// trackbar and the Test button, the trackbar taking what the others leave; below it OK and Cancel at the right.
struct Layout {
    plat::SIZE client{0, 0};
    int minimumWidth = 0;
    plat::RECT caption{};
    plat::RECT value{};
    plat::RECT trackbar{};
    plat::RECT test{};
    plat::RECT ok{};
    plat::RECT cancel{};
};

Layout ComputeLayout(const Measures& measures);

}  // namespace playback_gain
}  // namespace dialogs
