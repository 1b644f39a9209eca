/*
 * Checks the texts in the header of a shown picture: the status line made from delivery and
 * review, and the source of the picture. Whether the picture was received or sent decides which of
 * the two states count, and a reviewer's name passes through Printable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "tests/support/RecordingClient.h"
#include "ui/conversation/images/ImageHeaderTexts.h"

namespace {

using conversation::ImageHeaderTexts;

class ImageHeaderTextsTest : public ::testing::Test {
protected:
    ImageHeaderTextsTest() {
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    }
    test::RecordingClient m_client;
};

TEST_F(ImageHeaderTextsTest, AReceivedPictureShowsItsReviewWithTheReviewer) {
    const ImageHeaderTexts texts(&m_client);
    struct Case {
        int review;
        std::wstring line;
    };
    // The reviewer is named just for 3 and 4, the settled reviews.
    const Case cases[] = {
        {0, L""},
        {1, L"Waiting for review"},
        {2, L"Applying the review"},
        {3, L"Approved by ann"},
        {4, L"Declined by ann"},
        {5, L"Review timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "review " << c.review);
        EXPECT_EQ(texts.StatusLine(true, 0x3C, c.review, L"ann"), c.line) << "the delivery does not count";
    }
}

TEST_F(ImageHeaderTextsTest, ASentPictureShowsItsFirstDeliveryStateAndThenItsReview) {
    const ImageHeaderTexts texts(&m_client);
    struct Case {
        std::uint32_t delivery;
        int review;
        std::wstring line;
    };
    // FF in the third byte means failure and outweighs the lower bits; FE there does not.
    // Otherwise the highest of the bits 0x20, 0x10, 0x08 and 0x04 decides: 0x1C holds three of
    // them and reads "Delivered". For a sent picture reviews 1 and 5 are left out, and "; "
    // appears when both parts have text.
    const Case cases[] = {
        {0x00FF0000, 0, L"Send failed"},
        {0x00FF003C, 0, L"Send failed"},
        {0x00FE0000, 0, L""},
        {0x00FE0020, 0, L"Viewed"},
        {0x3C, 0, L"Viewed"},
        {0x1C, 0, L"Delivered"},
        {0x0C, 0, L"Sent"},
        {0x04, 0, L"Sending"},
        {0x03, 0, L""},
        {0x10, 3, L"Delivered; Approved by ann"},
        {0x00, 4, L"Declined by ann"},
        {0x08, 1, L"Sent"},
        {0x08, 5, L"Sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.delivery << " review " << c.review);
        EXPECT_EQ(texts.StatusLine(false, c.delivery, c.review, L"ann"), c.line);
    }
}

TEST_F(ImageHeaderTextsTest, ControlCharactersShowAsSpaces) {
    const ImageHeaderTexts texts(&m_client);
    // One blank replaces each character below 0x20, so the length stays the same; 0x7F is kept.
    EXPECT_EQ(texts.StatusLine(true, 0, 3, L"a\tb\nc\x1f"), L"Approved by a b c ");
    EXPECT_EQ(ImageHeaderTexts::Printable(L"\x01x\x7f"), L" x\x7f");
}

TEST_F(ImageHeaderTextsTest, TheSourceFollowsTheTimeAfterTwoSpaces) {
    const ImageHeaderTexts texts(&m_client);
    // The two blanks are part of the text, so an unknown source adds nothing at all after the
    // time.
    EXPECT_EQ(texts.SourceText(1), L"  from camera");
    EXPECT_EQ(texts.SourceText(2), L"  from gallery");
    EXPECT_EQ(texts.SourceText(0), L"");
}

}  // namespace
