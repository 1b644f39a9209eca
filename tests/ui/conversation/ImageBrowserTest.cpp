/*
 * Checks how ImageBrowser keeps the place of the shown picture within a conversation's pictures.
 * Reset gives it the list, Locate finds the shown picture in it, Next and Previous move the place
 * and return the new picture or null, and Counter puts the place into words.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/CHistoryItemImage.h"
#include "history/HistoryTime.h"
#include "tests/history/HistoryItemSupport.h"
#include "ui/conversation/images/ImageBrowser.h"

namespace {

using conversation::ImageBrowser;

class ImageBrowserTest : public ::testing::Test {
protected:
    // The pictures are alike in contact, times and type, so the tests rely on each new item having
    // an identity of its own.
    std::shared_ptr<CHistoryItemImage> Image() {
        return std::make_shared<CHistoryItemImage>(true, *m_bob, L"", L"", history::StoredSecondsToFileTime(1),
                                                   history::StoredSecondsToFileTime(1), "image/png",
                                                   CHistoryItemImage::kCamera);
    }

    history_test::Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_contacts.Make(L"bob");
};

TEST_F(ImageBrowserTest, ThePlaceOfTheShownPictureFollowsTheArrowsAndStopsAtTheEnds) {
    const std::vector images = {Image(), Image(), Image()};
    struct Case {
        const char* name;
        int shown;          // index, 3 for a picture not among them
        std::string steps;  // n: next, p: previous
        std::wstring counter;
        int last;  // the picture shown at the end
    };
    // A picture not among the three takes the place after the last: the counter reads "4 / 3",
    // Previous leads to the third and Next leads nowhere.
    const Case cases[] = {
        {"opened on the first", 0, "", L"1 / 3", 0},     {"to the last", 0, "nn", L"3 / 3", 2},
        {"past the last", 0, "nnn", L"3 / 3", 2},        {"before the first", 1, "pp", L"1 / 3", 0},
        {"outside: after the last", 3, "", L"4 / 3", 3}, {"outside: back to the last", 3, "p", L"3 / 3", 2},
        {"outside: no next", 3, "n", L"4 / 3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBrowser browser;
        browser.Reset(images);
        const auto outside = Image();
        auto shown = c.shown < 3 ? images[static_cast<std::size_t>(c.shown)] : outside;
        browser.Locate(*shown);
        for (const char step : c.steps) {
            // Null means there is nothing further that way, and the shown picture stays. The
            // counter is read afterwards without another Locate, so the moves themselves have to
            // keep the place.
            if (auto moved = step == 'n' ? browser.Next(*shown) : browser.Previous(*shown)) {
                shown = moved;
            }
        }
        EXPECT_EQ(browser.Counter(), c.counter);
        EXPECT_EQ(shown, c.last < 3 ? images[static_cast<std::size_t>(c.last)] : outside);
    }
}

TEST_F(ImageBrowserTest, APictureIsAddedOnceByItsHistoryIdAndTheShownOneIsLookedUpAgain) {
    const auto first = Image();
    ImageBrowser browser;
    browser.Reset({first});
    const auto arrived = Image();
    // Located before it is in the list, the picture counts as "2 / 1". After Append it is located
    // anew and the counter reads "2 / 2"; the refused second Append and the null leave the count
    // at two.
    browser.Locate(*arrived);
    EXPECT_EQ(browser.Counter(), L"2 / 1");
    EXPECT_TRUE(browser.Append(arrived));
    EXPECT_FALSE(browser.Append(arrived));
    EXPECT_FALSE(browser.Append(nullptr));
    browser.Locate(*arrived);
    EXPECT_EQ(browser.Counter(), L"2 / 2");
    EXPECT_EQ(browser.Previous(*arrived), first);
    EXPECT_EQ(browser.Count(), 2u);
}

}  // namespace
