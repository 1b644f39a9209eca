#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "commands/CNetworkPictureRemove.h"
#include "commands/CNetworkPictureUpload.h"
#include "commands/PictureHosts.h"
#include "history/CGallery.h"
#include "history/CIncomingSharedImage.h"
#include "history/COutgoingSharedImage.h"
#include "history/HistoryServices.h"
#include "session/CClientNode.h"
#include "tests/commands/CommandTest.h"
#include "tests/history/KeptJobs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/ContentPushes.h"
#include "tests/support/service/PictureServer.h"
#include "tests/support/service/PlayedPeer.h"

namespace {

using Picture = test::PictureServer::Picture;

constexpr std::int64_t kServerNow = 1700000000;
// An announcement's content type, which the picture's must match.
constexpr const char* kJpeg = R"("ct":"image/jpeg")";

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Alice's client node takes the "image" commands that bob pushes through her link. Its shared images are those of
// the current gallery, which fetches the pictures from the local service's picture server and whose receipts reach
// bob, whom the service plays at a location of his own. Every job runs on the controller's job runner.
class NodeSharedImagesTest : public test::CommandTest {
protected:
    NodeSharedImagesTest() {
        m_link = m_node.GetDispatcher();
        m_link->SetNetworkName("network");
        m_client.SetResult("GetSocketDispatcher", m_link);
        m_client.SetResult("GetDispatcher", m_runner.Runner());
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("ToServerTime", kServerNow);
        m_services.pictureHosts = std::make_shared<commands::PictureHosts>();
        m_services.pictureHosts->AddUploadServer(m_server.Address());
        m_bob->SetPublicKey(test::PublicHalf(*m_peer.KeyPair()));
        m_bob->SetLocations({m_peer.UdpLocation(5)});
        m_list->AddItem(m_bob);
        m_service.AddPeer(m_peer);
        SetGallery(m_settings);
    }
    ~NodeSharedImagesTest() override { StopLink(); }
    void SetUp() override {
        SocketServerStart start = Parameters();
        start.subscription = &m_node;
        ASSERT_TRUE(StartLink(start));
        MakeUdpReliable();
        m_link->PauseRelayKeepAlive();
        ConnectPipe();
    }

    // A new gallery on `settings`, as at a logon step.
    void SetGallery(const test::TempFolder& settings) {
        auto gallery = std::make_shared<CGallery>(&m_client, settings.Path().wstring(), m_services);
        std::lock_guard lock(m_mutex);
        m_gallery = std::move(gallery);
    }
    // No gallery, as between sign-out and the next logon.
    void DropGallery() {
        std::lock_guard lock(m_mutex);
        m_gallery.reset();
    }
    std::shared_ptr<CGallery> CurrentGallery() const {
        std::lock_guard lock(m_mutex);
        return m_gallery;
    }
    CClientNode::Services NodeServices() {
        // The receipts of the user's items need the history as well, where no manager marks them here.
        CClientNode::Services services;
        history::WireNodeHistory(services, &m_client, [] { return std::shared_ptr<CHistoryManager>(); });
        history::WireNodeImages(services, [this] { return CurrentGallery(); });
        return services;
    }

    // Pushes `body` as bob and waits for the node's answer.
    std::string Push(const std::string& body) {
        const std::string cid = m_service.PushOnPipe({body, "bob", m_peer.KeyPair()});
        EXPECT_TRUE(WaitForLink([&] { return m_service.RepliesTo(cid) > 0; })) << body;
        const auto replies = m_service.Replies(cid);
        return replies.empty() ? std::string() : replies.front().body;
    }
    std::vector<std::string> ReceiptsAtBob() const { return m_peer.BodiesOf("receipt"); }
    bool AwaitReceipts(std::size_t count) {
        return WaitForLink([&] { return ReceiptsAtBob().size() >= count; });
    }
    // The commands of the picture server's requests.
    std::multiset<std::string> Downloads() {
        std::multiset<std::string> commands;
        for (const auto& message : m_server.Host().Received()) {
            commands.insert(test::CommandOf(message));
        }
        return commands;
    }
    // The last picture whose transfer told the controller it was stored.
    std::shared_ptr<CIncomingSharedImage> StoredImage() const {
        const auto [item] = m_client.LastArgs<std::shared_ptr<CHistoryItem>>("OnHistoryItemChanged");
        return std::dynamic_pointer_cast<CIncomingSharedImage>(item);
    }
    // Keeps every job the gallery posts from now on, unrun.
    void HoldJobs() {
        m_client.On("PostNetworkJob", [held = m_held](const std::shared_ptr<CNetworkJob>& job) {
            held->Keep(job);
            return true;
        });
    }
    std::vector<std::shared_ptr<CNetworkPictureRemove>> HeldRemovals() const {
        return m_held->Of<CNetworkPictureRemove>();
    }
    // A picture the user shares with `recipient`, whose thumbnail's upload the server gave the id `id`.
    std::shared_ptr<COutgoingSharedImage> Shared(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                 const std::string& id) {
        const auto item =
            CurrentGallery()->ShareImage(recipient, {"image/jpeg", CHistoryItemImage::kCamera}, "thumb", "full", "");
        item->OnJobDone(std::make_shared<CNetworkPictureUpload>(&m_client, m_server.Address(), id, "image/jpeg", true,
                                                                "thumb", m_services, nullptr),
                        0);
        return item;
    }

    static std::string Receipt(const std::string& id, const std::string& status) {
        return R"({"command":"receipt","for":"image","id":")" + id + R"(","to":"bob","ts":1700000000,"status":")" +
               status + R"("})";
    }
    static std::string Success() { return R"({"status":"success"})"; }

    commands::Services m_services;
    test::PictureServer m_server{m_config};
    test::TempFolder m_settings;
    mutable std::mutex m_mutex;
    std::shared_ptr<CGallery> m_gallery;
    // Shared with the client's handler, which the runner may call until the base class stops it.
    const std::shared_ptr<history_test::KeptJobs> m_held = std::make_shared<history_test::KeptJobs>();
    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(2048)};
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    CClientNode m_node{&m_client, NodeServices()};
};

TEST_F(NodeSharedImagesTest, AnAnnouncedImageIsDownloadedStoredInItsFilesAndReceived) {
    m_server.SetPicture("p1", Picture{"image/jpeg", "JPEG bytes"});
    EXPECT_EQ(Push(test::ContentPushes::Image(m_server.Address(), "p1", std::string(kJpeg) + R"(,"eid":"e1")")),
              Success());
    ASSERT_TRUE(AwaitReceipts(1));
    EXPECT_EQ(ReceiptsAtBob(), std::vector<std::string>{Receipt("p1", "received")});
    EXPECT_EQ(Downloads(), (std::multiset<std::string>{"download_image_thumb", "download_image"}));

    ASSERT_EQ(m_client.Calls("OnHistoryItemChanged"), 1u);
    const auto image = StoredImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSender(), m_bob);
    EXPECT_EQ(image->GetUniqueServerId(), "p1");
    EXPECT_EQ(image->GetExternalId(), "e1");
    const std::filesystem::path folder = m_settings / "SharedImages";
    EXPECT_EQ(FileText(folder / image->GetFileName(true)), "JPEG bytes");
    EXPECT_EQ(FileText(folder / image->GetFileName(false)), "JPEG bytes");
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// The server no longer has the picture: bob is asked to share it again, and nothing is stored or retried.
TEST_F(NodeSharedImagesTest, AnImageTheServerDoesNotFindAsksBobToShareItAgain) {
    EXPECT_EQ(Push(test::ContentPushes::Image(m_server.Address(), "gone", kJpeg)), Success());
    ASSERT_TRUE(AwaitReceipts(1));
    EXPECT_EQ(ReceiptsAtBob().front(), Receipt("gone", "error_resend"));
    EXPECT_EQ(m_client.Calls("OnHistoryItemChanged"), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_settings / "SharedImages" / "gone"));
}

// A repeat within the node's window reaches the transfer it names, with the review it now carries.
TEST_F(NodeSharedImagesTest, ARepeatedAnnouncementReviewsTheTransferAndFetchesNothingMore) {
    m_server.SetPicture("p1", Picture{"image/jpeg", "JPEG bytes"});
    const std::string announced =
        test::ContentPushes::Image(m_server.Address(), "p1", R"("ct":"image/jpeg","review":true)");
    EXPECT_EQ(Push(announced), Success());
    ASSERT_TRUE(AwaitReceipts(1));
    const auto image = StoredImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetReview().State(), 1);
    EXPECT_EQ(test::ParsedJson(image->GetReview().OriginalCommand()), test::ParsedJson(announced));

    EXPECT_EQ(Push(test::ContentPushes::Image(m_server.Address(), "p1",
                                              R"("review":true,"approved":true,"reviewed_by":"moderator")")),
              Success());
    EXPECT_EQ(m_client.Calls("OnSharedImageProgress"), 1u);
    EXPECT_EQ(image->GetReview().State(), 3);
    EXPECT_EQ(image->GetReview().Reviewer(), L"moderator");
    EXPECT_EQ(Downloads().size(), 2u);
    EXPECT_EQ(ReceiptsAtBob().size(), 1u);
}

// The receipts and reviews of the user's own pictures reach their transfers: bob has the picture, so its server
// copy goes; the channel's moderator rejected the one shared with the channel.
TEST_F(NodeSharedImagesTest, TheUsersOwnPicturesTakeTheirReceiptsAndReviews) {
    const auto newsKey = test::SharedKeyPair(1024);
    m_news->SetPublicKey(test::PublicHalf(*newsKey));
    HoldJobs();
    const auto toBob = Shared(m_bob, "pic-1");
    const auto toNews = Shared(m_news, "pic-2");

    EXPECT_EQ(Push(test::ContentPushes::Receipt("pic-1", "received", "image")), Success());
    ASSERT_EQ(HeldRemovals().size(), 1u);
    EXPECT_EQ(HeldRemovals().front()->GetId(), "pic-1");
    EXPECT_EQ(toBob->GetDeliveryStatus() & history::kImageReceived, history::kImageReceived);

    const std::string cid = m_service.PushOnPipe(
        {test::ContentPushes::Image(m_server.Address(), "pic-2",
                                    R"("channel":true,"author":"Alice","review":true,"approved":false,)"
                                    R"("reviewed_by":"moderator")"),
         "news", newsKey, true});
    ASSERT_TRUE(WaitForLink([&] { return m_service.RepliesTo(cid) > 0; }));
    EXPECT_EQ(toNews->GetReview().State(), 4);
    EXPECT_EQ(toNews->GetReview().Reviewer(), L"moderator");
    EXPECT_EQ(toBob->GetReview().State(), 0);
}

// The gallery is looked up for every announcement: none while nobody is signed in, then the one of the new logon.
TEST_F(NodeSharedImagesTest, AnnouncementsReachTheGalleryOfTheirTime) {
    m_server.SetPicture("p1", Picture{"image/jpeg", "first"});
    m_server.SetPicture("p2", Picture{"image/jpeg", "second"});
    DropGallery();
    EXPECT_EQ(Push(test::ContentPushes::Image(m_server.Address(), "p1", kJpeg)), Success());
    EXPECT_TRUE(Downloads().empty());

    const test::TempFolder next;
    SetGallery(next);
    EXPECT_EQ(Push(test::ContentPushes::Image(m_server.Address(), "p2", kJpeg)), Success());
    ASSERT_TRUE(AwaitReceipts(1));
    EXPECT_EQ(ReceiptsAtBob(), std::vector<std::string>{Receipt("p2", "received")});
    const auto image = StoredImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(FileText(next / "SharedImages" / image->GetFileName(false)), "second");
    EXPECT_TRUE(CurrentGallery()->HasImageFile(*image));
    EXPECT_FALSE(std::filesystem::exists(m_settings / "SharedImages" / image->GetFileName(false)));
}

}  // namespace
