/*
 * Checks that the icon set of the contact rows cuts its images into frames of the right size at
 * two screen resolutions, and that it is empty before loading. The resolution comes from a
 * process-wide source, which has to be set before the images are loaded and put back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/CCustomization.h"
#include "platform/ui/ScreenDpi.h"
#include "ui/contacts/rows/CAnimationSource.h"

namespace {

// Frame sizes of the slots the rows cut specially, and of the picture symbol read from the resources directly.
struct SlotCase {
    CAnimationSource::Slot slot;
    int frameWidth;
    int frameHeight;
};

TEST(AnimationSourceTest, EverySlotIsCutAsItsRoleAsksAtNormalAndHighDpi) {
    for (const int dpi : {96, 144}) {
        plat::SetScreenDpiSource([dpi] { return dpi; });
        const CCustomization customization;
        CAnimationSource icons;
        icons.LoadImages(customization);
        // The scale is a whole number: 144 dpi is 1.5 times 96, yet the frames double, so a 32
        // pixel icon is expected at 64.
        const int s = dpi == 144 ? 2 : 1;
        const SlotCase cases[] = {
            {CAnimationSource::kStatusLarge, 32 * s, 32 * s},   {CAnimationSource::kStatusSmall, 16 * s, 16 * s},
            {CAnimationSource::kReplay, 16 * s, 16 * s},        {CAnimationSource::kIncoming, 32 * s, 16 * s},
            {CAnimationSource::kOutgoingSetUp, 32 * s, 16 * s}, {CAnimationSource::kOutgoingConnected, 32 * s, 16 * s},
            {CAnimationSource::kSolo, 16 * s, 16 * s},          {CAnimationSource::kPicture, 16 * s, 16 * s},
        };
        for (const SlotCase& c : cases) {
            const CAnimation& slot = icons.GetAnimation(c.slot);
            EXPECT_EQ(slot.GetFrameWidth(), c.frameWidth) << c.slot << " at " << dpi;
            EXPECT_EQ(slot.GetFrameHeight(), c.frameHeight) << c.slot << " at " << dpi;
        }
        EXPECT_EQ(icons.GetAnimation(CAnimationSource::kReplay).GetFrameCount(), 1);
        EXPECT_EQ(icons.GetAnimation(CAnimationSource::kSolo).GetFrameCount(), 2) << "solo and emergency solo";
        // Slots missing from the table above must at least have got an image.
        for (int slot = 0; slot < CAnimationSource::kSlotCount; ++slot) {
            EXPECT_GT(icons.GetAnimation(static_cast<CAnimationSource::Slot>(slot)).GetFrameCount(), 0) << slot;
        }
    }
    // Drops the fake resolution, or later tests in this process would still see 144 dpi.
    plat::SetScreenDpiSource({});
}

// Asking for a slot before LoadImages is allowed and gives an animation without frames or height.
TEST(AnimationSourceTest, AnUnloadedSetHasEmptySlots) {
    CAnimationSource icons;
    EXPECT_EQ(icons.GetAnimation(CAnimationSource::kStatusLarge).GetFrameCount(), 0);
    EXPECT_EQ(icons.GetAnimation(CAnimationSource::kPicture).GetFrameHeight(), 0);
}

}  // namespace
