/*
 * Checks which addresses the chat page may load and what each one returns. Two sources are used:
 * the page's own numbered images, and shared pictures that are looked up by history id and then
 * read from the gallery. The fixture saves one real picture and keeps a map in place of the
 * history, and Resolve joins both for a single lookup.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "commands/Services.h"
#include "history/CGallery.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/ChatResource.h"

namespace {

using conversation::ResolveChatResource;

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
    // PNG numbers are stored with the highest byte first. The step through unsigned char matters
    // where char is signed: a byte of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the other
    // bytes.
    const auto read = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    // Width and height follow the 8-byte signature and the 8 bytes of the first chunk's length and
    // type, so they sit at 16 and 20 and need 24 bytes in all. The comparison starts at 1 because
    // the signature's first byte isn't a letter. Anything else gives a size of 0 by 0, which
    // matches no expected image.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    return {read(16), read(20)};
}

// A gallery in a fresh settings folder holding the picture of one image item, and a history that knows it and a
// text item.
class ChatResourceTest : public ::testing::Test, protected conversation_test::ChatItems {
protected:
    // The thumbnail and the full picture get different bytes, so a test can tell which of the two
    // was served. The files are saved before any lookup, and the text item is added so that a
    // known id without a picture can be tried.
    ChatResourceTest() {
        m_image->Bytes(true) = "thumbnail";
        m_image->Bytes(false) = "picture bytes";
        EXPECT_TRUE(m_gallery->SaveImageFiles(*m_image));
        m_items[m_image->GetHistoryId()] = m_image;
        m_items[m_text->GetHistoryId()] = m_text;
    }

    conversation::ChatResourceReply Resolve(const std::string& uri) const {
        // An unknown id gives a null item, as a history without that item would.
        const conversation::ChatResourceSources sources{[this](const std::string& id) {
                                                            const auto found = m_items.find(id);
                                                            return found == m_items.end() ? nullptr : found->second;
                                                        },
                                                        m_gallery.get()};
        return ResolveChatResource(uri, sources);
    }

    test::TempFolder m_settings;
    // Needs the path of m_settings, so that folder has to be declared before it.
    std::shared_ptr<CGallery> m_gallery =
        std::make_shared<CGallery>(nullptr, m_settings.Path().wstring(), commands::Services{});
    std::shared_ptr<CHistoryItemImage> m_image = Image();
    std::shared_ptr<CHistoryItem> m_text = Received(L"not a picture");
    std::map<std::string, std::shared_ptr<CHistoryItem>> m_items;
};

TEST_F(ChatResourceTest, ThePagesImagesArePngsOfTheirSize) {
    for (int id = 900; id <= 904; ++id) {
        const auto reply = Resolve("talvik-res:///chat/" + std::to_string(id) + ".png");
        ASSERT_TRUE(reply.found) << id;
        EXPECT_EQ(reply.contentType, "image/png");
        // Images 900 to 903 are 20 by 20, while 904 is twice as wide, 40 by 20.
        EXPECT_EQ(PngSize(reply.bytes), std::make_pair(id == 904 ? 40u : 20u, 20u)) << id;
    }
}

TEST_F(ChatResourceTest, ASharedPictureIsFoundByItsHistoryId) {
    const auto reply = Resolve("talvik-res:///chat/image/" + m_image->GetHistoryId());
    ASSERT_TRUE(reply.found);
    EXPECT_EQ(reply.contentType, "image/png");
    // The full picture is expected here, not the "thumbnail" bytes saved beside it.
    EXPECT_EQ(reply.bytes, "picture bytes");
}

// Only the exact form of an address may match. The cases try the numbers next to the valid range,
// 899 and 905, changes of case, extra slashes, a trailing query, other schemes and folders, and
// paths that climb out of the folder, plain or percent-encoded. Two more have the right form but
// an id that is unknown or belongs to a text.
TEST_F(ChatResourceTest, AnythingElseIsNotFound) {
    const std::string image = m_image->GetHistoryId();
    const std::string cases[] = {
        "talvik-res:///chat/905.png",
        "talvik-res:///chat/899.png",
        "talvik-res:///chat/900.png?x",
        "talvik-res:///chat/900.PNG",
        "talvik-res:///chat//900.png",
        "talvik-res:///other/900.png",
        "talvik-res://chat/900.png",
        "file:///etc/passwd",
        "talvik-res:///chat/image/",
        "talvik-res:///chat/image/" + image + "/",
        "talvik-res:///chat/image/" + image + "?",
        "talvik-res:///chat/image/00000000000000000000000000000000",
        "talvik-res:///chat/image/" + m_text->GetHistoryId(),
        "talvik-res:///chat/image/../../../etc/passwd",
        "talvik-res:///chat/image/%2e%2e%2fuser_db",
        "talvik-res:///chat/../PNG/900.png",
        "talvik-res:///chat/HTML/451.html",
        "talvik-res:///chat",
    };
    for (const std::string& uri : cases) {
        EXPECT_FALSE(Resolve(uri).found) << uri;
    }
    // With neither a lookup nor a gallery, even the id of the saved picture has to give a plain
    // "not found" and must not call the empty function.
    EXPECT_FALSE(ResolveChatResource("talvik-res:///chat/image/" + image, {}).found);
}

}  // namespace
