#include "platform/ui/PresentedFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/ui/FrameBuffer.h"

namespace {

using namespace plat;
using detail::FrameBuffer;
using detail::PresentedFrames;

constexpr LONG kWidth = 4;
constexpr LONG kHeight = 2;

// What the presenter's thread is given for the window: the frame and what changed in it.
struct Shown {
    std::shared_ptr<FrameBuffer> frame;
    std::optional<RECT> changed;
};

class PresentedFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_memory = FrameBuffer::Make(kWidth, kHeight);
        if (!m_memory || m_memory->SegmentId() < 0) {
            GTEST_SKIP() << "no System V shared memory here";
        }
        m_surface = BitmapObject{kWidth, kHeight, {}, false, {}, m_memory};
    }

    Shown Take() {
        Shown shown;
        m_frames.Use(m_root, [&](const auto& frame, const auto& changed) { shown = {frame, changed}; });
        return shown;
    }

    HWND m_root = reinterpret_cast<HWND>(std::uintptr_t{0x10});
    std::shared_ptr<FrameBuffer> m_memory;
    BitmapObject m_surface;
    PresentedFrames m_frames;
};

// The server reads a shared surface where it lies: nothing is copied, and the changed parts are still told.
TEST_F(PresentedFramesTest, ASurfaceInSharedMemoryIsItsOwnFrame) {
    m_frames.Share(m_root, true);
    m_frames.Update(m_root, m_surface, {1, 0, 2, 1});
    Shown first = Take();
    EXPECT_EQ(first.frame, m_memory);
    EXPECT_EQ(first.changed, (RECT{0, 0, kWidth, kHeight})) << "a new frame is shown whole";
    m_frames.Update(m_root, m_surface, {1, 0, 2, 1});
    m_frames.Update(m_root, m_surface, {3, 1, 9, 9});
    Shown second = Take();
    EXPECT_EQ(second.frame, m_memory);
    EXPECT_EQ(second.changed, (RECT{1, 0, kWidth, kHeight}));
}

// A surface that may not be shared (its pixels are read on the presenter's thread, or the server cannot read shared
// memory) is copied into a frame of the presenter's, also after it was shared; and shared again after that.
TEST_F(PresentedFramesTest, ASurfaceThatMayNotBeSharedIsCopied) {
    m_frames.Share(m_root, true);
    m_frames.Update(m_root, m_surface, {0, 0, kWidth, kHeight});
    Take();
    m_frames.Share(m_root, false);
    m_surface.PixelData()[5] = 0x11223344;
    m_frames.Update(m_root, m_surface, {1, 1, 2, 2});
    const Shown copied = Take();
    ASSERT_TRUE(copied.frame);
    EXPECT_NE(copied.frame, m_memory);
    EXPECT_EQ(copied.frame->Pixels()[5], 0x11223344u);
    EXPECT_EQ(copied.changed, (RECT{0, 0, kWidth, kHeight}));

    m_surface.PixelData()[6] = 0x55667788;
    m_frames.Update(m_root, m_surface, {2, 1, 3, 2});
    const Shown again = Take();
    EXPECT_EQ(again.frame, copied.frame);
    EXPECT_EQ(again.frame->Pixels()[6], 0x55667788u);
    EXPECT_EQ(again.changed, (RECT{2, 1, 3, 2}));

    m_frames.Share(m_root, true);
    m_frames.Update(m_root, m_surface, {0, 0, 1, 1});
    EXPECT_EQ(Take().frame, m_memory);
}

// What the presenter forgets is not shared until it says so again: its first paint comes before that.
TEST_F(PresentedFramesTest, AWindowIsSharedOnlyOnceThePresenterSaysSo) {
    m_frames.Update(m_root, m_surface, {0, 0, 1, 1});
    EXPECT_NE(Take().frame, m_memory);
    m_frames.Share(m_root, true);
    m_frames.Forget(m_root);
    m_frames.Update(m_root, m_surface, {0, 0, 1, 1});
    EXPECT_NE(Take().frame, m_memory);
}

}  // namespace
