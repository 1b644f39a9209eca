#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/Bitmap.h"

namespace test {

// A rendering (straight alpha, as RenderWindow gives it) compared with its reference PNG. A pixel matches when no
// channel differs by more than kChannelTolerance levels; the images match when they have the same size and at
// most kMismatchShare of the pixels do not. Small differences of antialiasing between library versions pass; a
// moved line or a missing text does not.
//
// On a mismatch the rendering and a difference image (mismatching pixels red over a faded copy of the rendering)
// are written as <name>.actual.png and <name>.difference.png to $TALVIK_REFERENCE_OUTPUT, else to
// <temporary folder>/talvik-references, and the failure names them. With TALVIK_UPDATE_REFERENCES=1 the reference
// is written from the rendering instead (and the check passes): look at it before committing it.
constexpr int kChannelTolerance = 4;
constexpr double kMismatchShare = 0.002;

::testing::AssertionResult MatchesReference(const plat::BitmapObject& rendering,
                                            const std::filesystem::path& reference);

}  // namespace test
