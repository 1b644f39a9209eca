/*
 * Feeds the thumbnail cache from gallery files written into a temporary folder. Each picture is
 * saved and then emptied in memory, so the cache has to go to the disk for it. Distinct sizes show
 * which picture came back, and deleting a file shows whether an entry was still cached or had to
 * be read again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/Services.h"
#include "contacts/CBuddy.h"
#include "foundation/CLock.h"
#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "ui/kit/drawing/CHistoryImageCache.h"

namespace {

// Thumbnails read from a real gallery folder.
class HistoryImageCache : public ::testing::Test {
protected:
    std::shared_ptr<CHistoryItemImage> Picture(int width, int height) {
        auto image = std::make_shared<CHistoryItemImage>(true, *m_bob, L"", L"", plat::FILETIME{}, plat::FILETIME{},
                                                         "image/png", CHistoryItemImage::kCamera);
        image->Bytes(true) = test::EncodePng(width, height, std::vector<std::uint32_t>(width * height, 0xFF00FF00));
        image->Bytes(false) = image->Bytes(true);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_gallery->SaveImageFiles(*image));
        image->Bytes(true).clear();
        image->Bytes(false).clear();
        return image;
    }

    test::TempFolder m_folder;
    // Built from m_folder's path, so m_folder must be declared before it.
    std::shared_ptr<CGallery> m_gallery =
        std::make_shared<CGallery>(nullptr, m_folder.Path().wstring(), commands::Services{});
    std::shared_ptr<BUDDY_::CBuddy> m_bob =
        std::make_shared<BUDDY_::CBuddy>(L"bob", std::make_shared<THREAD_MISC::CLock>());
};

TEST_F(HistoryImageCache, AThumbnailIsReadOnceAndKeptForTheMostRecentlyUsedRecords) {
    CHistoryImageCache cache(m_gallery, 2);
    const auto first = Picture(4, 3);
    const auto second = Picture(5, 2);
    const auto third = Picture(6, 1);
    EXPECT_EQ(cache.Get(*first).GetWidth(), 4);
    EXPECT_EQ(cache.Get(*second).GetWidth(), 5);
    // The same address means the entry was not rebuilt. The call also makes the first picture more
    // recently used than the second, which is why the third pushes out the second.
    EXPECT_EQ(&cache.Get(*first), &cache.Get(*first));
    EXPECT_EQ(cache.Get(*third).GetHeight(), 1);
    EXPECT_EQ(cache.GetCount(), 2u);
    // The second went as the least recently used: asked again, it is read anew, from a gallery without it now.
    std::filesystem::remove(m_gallery->GetImagePath(*second, CGallery::kThumbnail));
    // Bytes held by the record are used before the file, so they must be empty too for the read to
    // fail.
    second->Bytes(true).clear();
    EXPECT_EQ(cache.Get(*second).GetBitmap(), nullptr);
    EXPECT_EQ(cache.Get(*third).GetWidth(), 6);
}

TEST_F(HistoryImageCache, AMissingOrUndecodableThumbnailIsAnEmptyPicture) {
    CHistoryImageCache cache(m_gallery);
    const auto missing = Picture(2, 2);
    std::filesystem::remove(m_gallery->GetImagePath(*missing, CGallery::kThumbnail));
    EXPECT_EQ(cache.Get(*missing).GetBitmap(), nullptr);
    const auto broken = Picture(2, 2);
    // The file on disk is still good; the bad bytes in the record win over it.
    broken->Bytes(true) = "not a picture";
    EXPECT_EQ(cache.Get(*broken).GetBitmap(), nullptr);
    // Both temporaries live until the end of the full expression, so the reference from Get is
    // still valid when it is read.
    EXPECT_EQ(CHistoryImageCache(nullptr).Get(*Picture(2, 2)).GetBitmap(), nullptr);
}

}  // namespace
