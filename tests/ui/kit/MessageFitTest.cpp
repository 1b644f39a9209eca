#include <gtest/gtest.h>

#include "ui/kit/dialogs/MessageFit.h"

namespace {

TEST(MessageFit, ShortenedOnlyBelowATallerParentAndGrownByWhatTheMessageLacks) {
    struct Case {
        int needed;
        int control;
        int dialog;
        int parent;
        int shorten;
        int growth;
    };
    const Case cases[] = {
        {20, 32, 106, 600, 0, 0},     // fits: nothing moves
        {32, 32, 106, 600, 0, 0},     // exactly the control's height
        {33, 32, 106, 600, 0, 1},     // one pixel more
        {500, 32, 106, 600, 0, 468},  // the bound of a long message
        {20, 32, 106, 0, 0, 0},       // no parent: never shortened
        {20, 32, 106, 106, 0, 0},     // as tall as the parent
        {20, 32, 106, 80, 26, 0},     // a smaller parent
        {100, 32, 106, 80, 26, 68},   // both: shortened first, then grown by the whole shortfall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.needed << " in " << c.control << ", " << c.dialog << " under " << c.parent);
        const kit::MessageFit fit = kit::FitMessage(c.needed, c.control, c.dialog, c.parent);
        EXPECT_EQ(fit.shorten, c.shorten);
        EXPECT_EQ(fit.growth, c.growth);
    }
}

}  // namespace
