/*
 * Checks how pictures are shrunk to a size limit, dated, sent, and fetched for a contact's
 * profile. EncodeToFit and ParseExifDateTime are first tested alone, with no controller. The
 * fixtures then go through the controller: one looks at the item SendImage returns, one downloads
 * from an https server on the loopback address, and one carries a photo from alice to bob and
 * reads it back from his gallery. Most of the photos are noise encoded as JPEG, some with an EXIF
 * date added, so that their size and time are known beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/controller/PictureFitting.h"
#include "app/controller/PictureTime.h"
#include "app/remote/CRemoteCommand.h"
#include "app/robo/CRoboCommand.h"
#include "commands/CNetworkProfileAcquireData.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CCachedImage.h"
#include "contacts/CImageCache.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/COutgoingSharedImage.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/PictureCoding.h"
#include "platform/inet/WinInet.h"
#include "platform/system/FileBirthTime.h"
#include "tests/app/TwoUserFixture.h"
#include "tests/support/ExifPicture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestPictures.h"

namespace test {
namespace {

constexpr const char* kTaken = "2024:05:17 08:30:15";
// Limits in bytes: 300 * 1024 for the picture and 20 * 1024 for the thumbnail.
constexpr std::size_t kPictureLimit = 307200;
constexpr std::size_t kThumbnailLimit = 20480;

// The stream is a temporary, closed at the end of the statement, so the file is complete when the
// next line reads it. An existing file is overwritten.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Pixels of noise, which JPEG cannot make small.
std::vector<std::uint32_t> Noise(int width, int height) {
    // The fixed seed gives the same pixels at each call, so a test can build the same picture
    // twice and compare sizes.
    std::minstd_rand random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // The top byte makes each pixel opaque; the low 24 bits are random colour.
    std::generate(pixels.begin(), pixels.end(), [&] { return 0xFF000000 | (random() & 0xFFFFFF); });
    return pixels;
}

// Takes ownership of the decoded bitmap. The result can be empty, so tests assert it before they
// read its sides.
std::unique_ptr<plat::BitmapObject> Decoded(const std::string& bytes) {
    return std::unique_ptr<plat::BitmapObject>(LoadImageFromMemory(bytes.data(), bytes.size()));
}

// The sides tried run down to the smallest and no further, and the first that fits is taken.
TEST(PictureFittingTest, TheLargestSideThatFitsIsTakenAndNoSideBelowTheSmallestIsTried) {
    // The encoder below returns bytesPerSide * side bytes. With 10 a side, 160 gives 1600, which a
    // limit of 1600 still admits; with 1500 it is too much and 144 gives 1440. A limit of 160 is
    // met by side 16 alone, and 159 by none, which leaves the result empty. An encoder that
    // returns nothing counts as failed and not as a fit, so the sides are tried to the end.
    const struct {
        const char* name;
        std::size_t bytesPerSide;
        std::size_t limit;
        std::vector<int> tried;
        int taken;
    } cases[] = {
        {"the first fits", 10, 1600, {160}, 160},
        {"a smaller one fits", 10, 1500, {160, 144}, 144},
        {"only the smallest fits", 10, 160, {160, 144, 128, 112, 96, 80, 64, 48, 32, 16}, 16},
        {"none fits", 10, 159, {160, 144, 128, 112, 96, 80, 64, 48, 32, 16}, 0},
        {"nothing encodes", 0, 1600, {160, 144, 128, 112, 96, 80, 64, 48, 32, 16}, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> tried;
        // Of the three numbers passed after the encoder, 160 is the side to begin with, and 16 is
        // both the step and the smallest side.
        const std::string bytes = controller::EncodeToFit(
            [&](int side) {
                tried.push_back(side);
                return std::string(c.bytesPerSide * side, 'x');
            },
            {160, 16, 16}, c.limit);
        EXPECT_EQ(tried, c.tried) << c.name;
        // The length tells which side was taken, since it grows with the side; 0 stands for an
        // empty result.
        EXPECT_EQ(bytes.size(), c.bytesPerSide * c.taken) << c.name;
    }
}

TEST(PictureTimeTest, AnExifDateIsReadAsItStandsAndAnythingElseIsNone) {
    plat::SYSTEMTIME expected;
    expected.wYear = 2024;
    expected.wMonth = 5;
    expected.wDay = 17;
    expected.wHour = 8;
    expected.wMinute = 30;
    expected.wSecond = 15;
    plat::FILETIME time;
    ASSERT_TRUE(plat::SystemTimeToFileTime(&expected, &time));
    ASSERT_TRUE(controller::ParseExifDateTime(kTaken));
    EXPECT_EQ(controller::ParseExifDateTime(kTaken)->value, time.value);
    // In turn: blanks in place of digits, month 13, 29 February in a year that is no leap year,
    // dashes for colons, one character too few, one too many, hour 24, and no text at all.
    for (const char* text : {"    :  :     :  :  ", "2024:13:17 08:30:15", "2023:02:29 08:30:15", "2024-05-17 08:30:15",
                             "2024:05:17 08:30:1", "2024:05:17 08:30:15 ", "2024:05:17 24:00:00", ""}) {
        EXPECT_FALSE(controller::ParseExifDateTime(text)) << text;
    }
}

class SendImageTest : public ControllerFixture {
protected:
    SendImageTest() {
        MakeController().Init();
        m_controller->holdJobs = true;
        m_bob = m_controller->GetBuddyList()->NewBuddy(L"bob");
    }

    // Each call writes to the same path, so a second send in one test replaces the first one's
    // file. The result is empty if the send failed.
    std::shared_ptr<COutgoingSharedImage> Send(const std::string& bytes) {
        const std::filesystem::path path = m_root.Path() / "picture.jpg";
        WriteBytes(path, bytes);
        return m_controller->SendImage({m_bob}, path.wstring());
    }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
};

// The picture is shrunk in steps of 128 pixels until it fits, the thumbnail cut square in steps of 16.
TEST_F(SendImageTest, APictureOverTheLimitIsScaledDownUntilItFits) {
    const std::vector<std::uint32_t> noise = Noise(1600, 1200);
    const auto item = Send(EncodeJpeg(1600, 1200, noise));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetContentType(), "image/jpeg");
    const std::string& picture = item->Bytes(false);
    EXPECT_LE(picture.size(), kPictureLimit);
    const auto decoded = Decoded(picture);
    ASSERT_TRUE(decoded);
    // The sides go 1280, 1152, 1024 and so on. A width below 1280 shows that at least one step was
    // taken, and the remainder check that it was a whole number of steps.
    EXPECT_LT(decoded->width, 1280);
    EXPECT_EQ((1280 - decoded->width) % 128, 0) << decoded->width;
    EXPECT_EQ(decoded->width * 3, decoded->height * 4) << "the aspect kept";
    // Starts from the decoded JPEG and not from the raw noise, as the controller also got the
    // JPEG. Encoding one step larger must go over the limit; otherwise a search that went down too
    // far would pass too. For a width of 1024 the side tried here is 1152.
    const auto original = Decoded(EncodeJpeg(1600, 1200, noise));
    EXPECT_GT(plat::ResizeAndEncodeToMemory(*original, plat::kResizeShrink, decoded->width + 128, true).size(),
              kPictureLimit)
        << "the next larger side does not fit";

    const std::string& thumbnail = item->Bytes(true);
    EXPECT_LE(thumbnail.size(), kThumbnailLimit);
    const auto square = Decoded(thumbnail);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width, square->height);
    EXPECT_LE(square->width, 160);
}

// Without an EXIF date the picture was taken when its file was made, where the file system keeps that time.
TEST_F(SendImageTest, ThePictureTimeIsItsExifDateElseTheFileCreation) {
    const std::string jpeg = EncodeJpeg(64, 48, Noise(64, 48));
    const auto withDate = Send(WithApp1(jpeg, ExifPayload(kTaken, true)));
    ASSERT_TRUE(withDate);
    EXPECT_EQ(withDate->GetSentTime().value, controller::ParseExifDateTime(kTaken)->value);

    // The same path is written again without the date. Overwriting keeps the file, so its creation
    // time can be older than this send; that is why the expected time is read from the file below.
    const auto without = Send(jpeg);
    ASSERT_TRUE(without);
    plat::FILETIME expected;
    {
        const std::filesystem::path path = m_root.Path() / "picture.jpg";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Where no creation time can be had, the current time is expected instead.
        if (!plat::GetFileBirthTime(fileno(file), &expected)) {
            plat::GetSystemTimeAsFileTime(&expected);
        }
        std::fclose(file);
    }
    EXPECT_EQ(without->GetSentTime().value, expected.value);
}

TEST_F(SendImageTest, AFileThatIsNoPictureFailsTheSendAndTellsTheUser) {
    EXPECT_FALSE(Send("no picture at all"));
    EXPECT_FALSE(m_controller->SendImage({m_bob}, (m_root.Path() / "missing.jpg").wstring()));
    // A file that does not decode and one that does not exist end in the same message, hence two.
    EXPECT_EQ(Logged(L"Image sharing has failed: Cannot open image to send"), 2u);
}

// A contact's profile picture comes over https from a host of the service's: stored in the picture cache, and the
// contact's rows drawn again; every twelfth failed download reports the profiles service failed.
class ProfilePictureTest : public ControllerFixture {
protected:
    static constexpr const char* kServers = R"({"network":"talvik","login":"127.0.0.1:1"})";

    // The authority's certificate is written and named before the controller is made, so that the
    // server below, whose certificate this authority issued, is accepted over https.
    ProfilePictureTest() {
        TestCertificateAuthority::Trusted().WritePem(m_root.Path() / "ca.pem");
        plat::SetHttpsCaFile((m_root.Path() / "ca.pem").string());
        MakeController(kServers).Init();
        m_bob = m_controller->GetBuddyList()->NewBuddy(L"bob");
    }
    ~ProfilePictureTest() override { plat::SetHttpsCaFile(""); }

    // Downloads bob's thumbnail from `url` as the profile request does, with the controller hearing the end.
    void Download(const std::string& url) {
        // The address reaches the job through the contact: Make gets no url, so the profile has to
        // be read first.
        Json::Value profile;
        profile["picture_thumb"] = url;
        m_bob->ReadProfileJson(profile);
        const auto job = CNetworkProfileAcquireData::Make(m_controller.get(), m_bob, false, {},
                                                          [this](int result, const std::shared_ptr<CNetworkJob>& done) {
                                                              m_controller->DownloadPicture(result, done);
                                                          });
        // A single step carries the download to its end, and a failed one counts as done too. The
        // callback passes the result to DownloadPicture, whose effects the tests check.
        ASSERT_TRUE(OnLayer([&] { job->Step(); }));
        ASSERT_TRUE(job->IsDone());
    }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    // Declared before the server, whose handler reads it: members are destroyed in reverse order,
    // so the bytes outlast the server.
    const std::string m_png = EncodePng(2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00));
    LoopbackHttpServer m_server{[this](const HttpRequestRecord&) { return TextReply(m_png); },
                                TestCertificateAuthority::Trusted().IssueFor({"IP:127.0.0.1"})};
};

TEST_F(ProfilePictureTest, AContactsProfilePictureLandsInThePictureCache) {
    Download(m_server.Url("/bob.png"));
    const auto cached = m_controller->GetImageCache()->Get(m_bob->GetKey());
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->IsValid());
    EXPECT_EQ(Logged(L"Profile service failure"), 0u);
}

TEST_F(ProfilePictureTest, EveryTwelfthFailedDownloadReportsTheProfilesServiceOncePerMinute) {
    const std::string missing = "https://127.0.0.1:1/gone.png";
    for (int failure = 1; failure <= 24; ++failure) {
        Download(missing);
        // Failures 1 to 11 report nothing and the 12th reports once. The 24th completes another
        // twelve, but within the same minute, so the count stays at 1.
        EXPECT_EQ(Logged(L"Profile service failure"), failure < 12 ? 0u : 1u) << failure;
    }
    // Just over a minute in milliseconds, after which twelve more failures bring the second
    // report.
    m_clock->Advance(60001);
    for (int failure = 1; failure <= 12; ++failure) {
        Download(missing);
    }
    EXPECT_EQ(Logged(L"Profile service failure"), 2u);
    EXPECT_EQ(m_controller->GetImageCache()->Get(m_bob->GetKey()), nullptr);
}

class PictureSharingTest : public TwoUserFixture {
protected:
    // Empty while alice is not in bob's list, his history is not there, or it has no image of
    // hers, so a test can poll it until the picture arrives.
    std::shared_ptr<CHistoryItemImage> BobsImageFromAlice() {
        const auto alice = m_bob->GetBuddyList()->FindBuddy(L"alice");
        const auto history = m_bob->GetHistoryManager();
        HistoryItemList items;
        if (alice && history) {
            history->GetContactImages(alice, items);
        }
        return items.empty() ? nullptr : std::dynamic_pointer_cast<CHistoryItemImage>(items.front());
    }
};

// Alice's scripted command shares a photo with bob through the service: the picture and its thumbnail reach bob's
// gallery, the picture is in his history with the time it was taken, and alice's command ends once it was sent.
TEST_F(PictureSharingTest, TheScriptedImageCommandSharesAPhotoThatBobKeepsWithTheTimeItWasTaken) {
    // Both sides must see each other online before the command is run.
    ASSERT_TRUE(TickUntilArrived([this] { return SeesOnline(*m_controller, L"bob") && SeesOnline(*m_bob, L"alice"); }));
    const std::filesystem::path path = m_root.Path() / "photo.jpg";
    WriteBytes(path, WithApp1(EncodeJpeg(320, 240, Noise(320, 240)), ExifPayload(kTaken)));
    // The path goes into the JSON without escaping, so it must hold no quote or backslash.
    const std::string json = R"({"name":"bob","channel":false,"timeout":60,"image":")" + path.string() + "\"}";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
    CRoboCommand command(m_controller.get(), CRemoteCommand::Parse(bytes, m_controller->GetLog()));

    ASSERT_TRUE(TickUntilArrived([&] {
        // The command moves on as this condition is polled. Done does not mean sent, so success is
        // asked for separately below.
        command.Step();
        return command.GetState() == CRoboCommandBase::kDone;
    }));
    EXPECT_TRUE(command.IsSucceeded()) << WideToUtf8(command.GetErrorText());

    std::shared_ptr<CHistoryItemImage> image;
    // The assignment inside the condition keeps the image that ended the wait.
    ASSERT_TRUE(TickUntilArrived([&] { return (image = BobsImageFromAlice()) != nullptr; }));
    EXPECT_TRUE(image->IsIncoming());
    EXPECT_EQ(image->GetSentTime().value, controller::ParseExifDateTime(kTaken)->value);
    std::string picture;
    ASSERT_TRUE(m_bob->GetGallery()->ReadImageFile(*image, CGallery::kPicture, picture));
    const auto decoded = Decoded(picture);
    ASSERT_TRUE(decoded);
    // At 320 by 240 the photo is below the largest side, so it arrives with its sides unchanged.
    EXPECT_EQ(decoded->width, 320);
    EXPECT_EQ(decoded->height, 240);
    std::string thumbnail;
    ASSERT_TRUE(m_bob->GetGallery()->ReadImageFile(*image, CGallery::kThumbnail, thumbnail));
    EXPECT_TRUE(Decoded(thumbnail));
    const std::vector<int> sounds = m_bob->Sounds();
    // Counted and not just looked for, so that a second sound, say one for the thumbnail, would
    // fail the test.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 7), 1) << "bob hears of the picture once";
}

}  // namespace
}  // namespace test
