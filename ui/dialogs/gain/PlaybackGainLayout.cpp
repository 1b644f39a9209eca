#include "ui/dialogs/gain/PlaybackGainLayout.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

namespace dialogs::playback_gain {
namespace {

plat::RECT At(int x, int y, plat::SIZE size) {
    return {x, y, x + size.cx, y + size.cy};
}

}  // namespace

std::wstring ValueText(int gain) {
    return fmt::sprintf(L" %+i dB", gain);
}

Layout ComputeLayout(const Measures& measures) {
    const plat::SIZE button = measures.button;
    const plat::SIZE trackbar = measures.trackbar;
    Layout layout;
    layout.client.cx = button.cx + trackbar.cx + measures.valueWidth + measures.captionWidth + 5 * kMargin;
    layout.client.cy = trackbar.cy + button.cy + 3 * kMargin;
    // The trackbar may lose half its width before the window stops shrinking.
    layout.minimumWidth = layout.client.cx - trackbar.cx / 2;

    // The labels and the Test button sit on the trackbar's middle, as tall as a button.
    const int rowTop = kMargin + (trackbar.cy - button.cy) / 2;
    layout.caption = At(kMargin, rowTop, {measures.captionWidth, button.cy});
    layout.value = At(layout.caption.right + kMargin, rowTop, {measures.valueWidth, button.cy});
    layout.test = At(layout.client.cx - button.cx - kMargin, rowTop, button);
    layout.trackbar = {layout.value.right + kMargin, kMargin, layout.test.left - kMargin, kMargin + trackbar.cy};

    const int buttonsTop = layout.trackbar.bottom + kMargin;
    layout.cancel = At(layout.client.cx - button.cx - kMargin, buttonsTop, button);
    layout.ok = At(layout.cancel.left - kMargin - button.cx, buttonsTop, button);
    return layout;
}

}  // namespace dialogs::playback_gain
