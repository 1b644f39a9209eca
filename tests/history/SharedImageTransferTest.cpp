/*
 * Follows shared pictures in both directions between the gallery and a local picture server.
 * Outgoing tests go through upload, announcement, receipts and the removal of the server copy;
 * incoming ones through download, retry, storage, receipt and review. The client's handler keeps a
 * record of every posted job and either passes it to the runner or holds it, so the tests judge
 * the gallery by the jobs it posts as well as by the item's state. Jobs finish on other threads,
 * so tests that let them run wait for a condition before they look. Download retries start only
 * when a test moves the clock and calls RunDueRetries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkPictureRemove.h"
#include "commands/CNetworkPictureSend.h"
#include "commands/CNetworkPictureUpload.h"
#include "commands/CNetworkReadPicture.h"
#include "commands/PictureHosts.h"
#include "foundation/Clocks.h"
#include "history/CGallery.h"
#include "history/CIncomingSharedImage.h"
#include "history/CNetworkMessageStatus.h"
#include "history/COutgoingSharedImage.h"
#include "net/ParseLocation.h"
#include "tests/commands/CommandTest.h"
#include "tests/history/KeptJobs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/service/PictureServer.h"

namespace {

using Picture = test::PictureServer::Picture;

// Alice's shared images against the local service's picture server, which also stands as her current supernode
// for the uploads; every job the gallery posts is kept and run on the controller's job runner.
class SharedImageTransferTest : public test::CommandTest {
protected:
    SharedImageTransferTest() {
        m_services.pictureHosts = std::make_shared<commands::PictureHosts>();
        m_services.pictureHosts->AddUploadServer(m_server.Address());
        // The same address serves as supernode and as upload server, so all uploads end at the
        // local server.
        CNetworkLocation supernode;
        net::ParseNumericLocation(supernode, m_server.Address());
        m_client.SetResult("GetCurrentSupernode", supernode);
        // The handler holds its own reference to the job record, so the record outlives the
        // fixture's member if the runner still calls in. It returns true for a held job too, so
        // the gallery takes that job as posted.
        m_client.On("PostNetworkJob", [this, kept = m_kept](const std::shared_ptr<CNetworkJob>& job) {
            if (!kept->Keep(job)) {
                Post(job);
            }
            return true;
        });
        // The reply names this server as the picture's place and "pic-1" as its id; the removal is
        // later checked against that id.
        m_server.SetReply("upload_image_thumb", R"({"id":"pic-1","server":")" + m_server.Address() + R"("})");
    }

    // Asking for the base class CNetworkJob gives the jobs of every kind, which the tests use to
    // show that nothing else was posted.
    template <class Job>
    std::vector<std::shared_ptr<Job>> Jobs() const {
        return m_kept->Of<Job>();
    }
    // With no jobs of the kind this is true at once, so a wait for jobs that are still to be
    // posted needs a second condition beside it.
    template <class Job>
    bool AllDone() const {
        const auto jobs = Jobs<Job>();
        return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->IsDone(); });
    }
    std::vector<std::string> ReceiptBodies() const {
        std::vector<std::string> bodies;
        for (const auto& receipt : Jobs<CNetworkMessageStatus>()) {
            bodies.push_back(receipt->GetBody());
        }
        return bodies;
    }

    std::shared_ptr<COutgoingSharedImage> Share(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        return m_gallery->ShareImage(recipient, {"image/jpeg", CHistoryItemImage::kCamera}, "thumb", "full", "eid-1");
    }
    // The item comes back with its downloads already posted, so a server reply or a hold on the
    // jobs must be set up before this call.
    std::shared_ptr<CIncomingSharedImage> Receive(const std::shared_ptr<BUDDY_::CItem>& sender) {
        SharedImages::Announcement announcement;
        announcement.item = sender;
        announcement.author = L"dispatch";
        announcement.contentType = "image/jpeg";
        announcement.server = m_server.Address();
        announcement.id = "p1";
        auto item = m_gallery->CreateIncoming(announcement);
        item->Start();
        return item;
    }
    // Runs the posted downloads until a retry is scheduled; the tick before and after the attempt.
    bool AwaitRetry(const std::shared_ptr<CIncomingSharedImage>& item, std::uint64_t& before, std::uint64_t& after) {
        // The due time is set at some moment between the two readings, so it must lie between
        // before + delay and after + delay. With readings of 100 and 130 and a delay of 7644, that
        // is 7744 to 7774.
        before = Now();
        // A due time of 0 means that no retry is waiting. Both downloads must also be done, or the
        // second could still be running when the test counts jobs.
        const bool scheduled = WaitForLink([&] { return AllDone<CNetworkReadPicture>() && item->GetRetryDue() != 0; });
        after = Now();
        return scheduled;
    }

    commands::Services m_services;
    test::PictureServer m_server{m_config};
    test::TempFolder m_settings;
    std::shared_ptr<CGallery> m_gallery =
        std::make_shared<CGallery>(&m_client, m_settings.Path().wstring(), m_services);
    // Call this before sharing or receiving: a job posted earlier has already gone to the runner.
    void HoldJobs() { m_kept->Hold(); }
    // The jobs posted; shared with the client's handler, which the runner may call until the base class stops it.
    const std::shared_ptr<history_test::KeptJobs> m_kept = std::make_shared<history_test::KeptJobs>();
};

// The dispatch account has no location, so that every announcement to it fails as worth another try.
TEST_F(SharedImageTransferTest, AnAnnouncementFailingFifteenTimesFailsTheItemRemovesTheServerCopyAndTellsTheUser) {
    // A picture the user shares counts as read from the start, and its status is pending before
    // any job has finished.
    const auto item = Share(m_dispatch);
    EXPECT_EQ(item->GetDeliveryStatus(), history::kImagePending);
    EXPECT_TRUE(item->IsRead());
    // Waiting for the status alone would be too early, as the removal of the server copy is a job
    // of its own that may still be running.
    ASSERT_TRUE(CycleUntil([&] { return item->GetDeliveryStatus() == history::kImageFailed && AllDone<CNetworkJob>(); },
                           600000));
    EXPECT_EQ(Jobs<CNetworkPictureSend>().size(), 15u);
    ASSERT_EQ(Jobs<CNetworkPictureRemove>().size(), 1u);
    // The item keeps the server's id even after the copy is gone.
    EXPECT_EQ(item->GetPictureId(), "pic-1");
    EXPECT_FALSE(m_server.PictureOf("pic-1")) << "the server copy is removed";
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 1u);
    EXPECT_EQ((m_client.LastArgs<int, std::wstring>("ShowContactNotification")),
              std::make_tuple(4, L"Failed to share image with " + m_dispatch->GetDisplayName()));
    // The uploaded picture was kept in its files and queued with the history.
    EXPECT_TRUE(m_gallery->HasImageFile(*item));
}

TEST_F(SharedImageTransferTest, AnUploadGivenUpAfterItsLastAttemptFailsTheItemAndTellsTheUser) {
    // The reply carries an error and no id, so each upload attempt fails.
    m_server.SetReply("upload_image_thumb", R"({"error":"too large"})");
    const auto item = Share(m_dispatch);
    ASSERT_TRUE(CycleUntil([&] { return item->GetDeliveryStatus() == history::kImageFailed && AllDone<CNetworkJob>(); },
                           600000));
    // The count covers jobs of every kind, so it also shows that the full picture is not sent
    // while the thumbnail has failed.
    EXPECT_EQ(Jobs<CNetworkJob>().size(), 15u) << "fifteen uploads of the thumbnail and nothing else";
    EXPECT_TRUE(Jobs<CNetworkPictureRemove>().empty()) << "nothing reached the server";
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 1u);
    // Unlike a picture that was uploaded but could not be announced, one that never reached the
    // server leaves no image file.
    EXPECT_FALSE(m_gallery->HasImageFile(*item));
}

// A cancelled upload (a runner that stops cancels what it holds) is not tried again.
TEST_F(SharedImageTransferTest, ACancelledUploadIsNotTriedAgain) {
    HoldJobs();
    const auto item = Share(m_dispatch);
    ASSERT_EQ(Jobs<CNetworkPictureUpload>().size(), 1u);
    // The job is held and has not run, so the cancellation is the only outcome the item can hear
    // of.
    Jobs<CNetworkPictureUpload>().front()->Cancel();
    // The count stays at 1, where an ordinary failure would have led to another upload. The item
    // remains pending and the user is not told.
    EXPECT_EQ(Jobs<CNetworkJob>().size(), 1u);
    EXPECT_EQ(item->GetDeliveryStatus(), history::kImagePending);
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 0u);
}

// The receipts of an announced picture: the server copy goes once the only recipient has it. The jobs are held, and
// the test finishes the thumbnail's upload with the picture's id.
TEST_F(SharedImageTransferTest, ReceiptsSetTheStatusAndDropTheServerCopyOnlyForASingleRecipient) {
    HoldJobs();
    // Each row gives a receipt, whether it comes from a channel, and the expected status bits,
    // removal, listing and new upload. For example, "received" removes the server copy for a
    // contact but not for a channel, where other members may still fetch it. "error_resend"
    // uploads again for both, yet removes the old copy only for the contact. An unknown status
    // changes nothing, so the bits from the upload remain.
    const struct {
        const char* status;
        bool channel;
        std::uint32_t delivery;
        bool removed;
        bool listed;
        bool sharedAgain;
    } cases[] = {
        {"received", true, history::kImageReceived, false, true, false},
        {"received", false, history::kImageReceived, true, true, false},
        // A viewed picture counts as received as well.
        {"viewed", false, history::kImageViewed | history::kImageReceived, false, true, false},
        {"error_fatal", true, history::kImageFailed, true, false, false},
        {"error_resend", false, history::kImageFailed, true, false, true},
        {"error_resend", true, history::kImageFailed, false, false, true},
        {"something else", false, history::kImagePending | history::kImageThumbnailUploaded | history::kImageUploaded,
         false, true, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.channel ? " channel" : " contact"));
        // Both branches are converted to the common base pointer because the conditional operator
        // needs one type.
        const std::shared_ptr<BUDDY_::CItem> recipient =
            c.channel ? std::shared_ptr<BUDDY_::CItem>(m_news) : std::shared_ptr<BUDDY_::CItem>(m_dispatch);
        const auto item = Share(recipient);
        // Each case has its own id, since pictures of earlier cases may still be listed in the
        // same gallery.
        const std::string id = "pic-" + std::to_string(++number);
        // Stands in for the server's answer: a finished thumbnail job carrying the id is given
        // straight to the item, which takes the id as its own.
        item->OnJobDone(std::make_shared<CNetworkPictureUpload>(&m_client, m_server.Address(), id, "image/jpeg", true,
                                                                "thumb", m_services, nullptr),
                        0);
        ASSERT_EQ(item->GetUniqueServerId(), id);
        // Jobs pile up over the cases, so only the differences count. They are taken after the
        // upload has finished, so that any job it leads to is not mistaken for an effect of the
        // receipt.
        const std::size_t removes = Jobs<CNetworkPictureRemove>().size();
        const std::size_t uploads = Jobs<CNetworkPictureUpload>().size();
        // A receipt for an unknown id comes first and must match nothing; the checks after the
        // real receipt would show it if the item had been touched.
        EXPECT_EQ(m_gallery->OnPictureReceipt(recipient, "other id", c.status), nullptr);
        EXPECT_EQ(m_gallery->OnPictureReceipt(recipient, id, c.status), item);
        EXPECT_EQ(item->GetDeliveryStatus(), c.delivery);
        const auto removals = Jobs<CNetworkPictureRemove>();
        // This must stop the test on a mismatch, since the last removal is read next and the list
        // could be empty.
        ASSERT_EQ(removals.size() - removes, c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(removals.back()->GetId(), id);
        }
        EXPECT_EQ(m_gallery->FindOutgoing(recipient, id) == item, c.listed);
        EXPECT_EQ(Jobs<CNetworkPictureUpload>().size() - uploads, c.sharedAgain ? 1u : 0u);
    }
}

TEST_F(SharedImageTransferTest, AFailedDownloadIsRetried7644MsLaterThenUpTo600000MsApart) {
    // The server sends a PNG type where a JPEG was announced, so every download is refused and a
    // retry is due each time.
    m_server.SetPicture("p1", Picture{"image/png", "not the type announced"});
    const auto item = Receive(m_dispatch);
    for (int attempt = 1; attempt <= 17; ++attempt) {
        SCOPED_TRACE(attempt);
        std::uint64_t before = 0;
        std::uint64_t after = 0;
        ASSERT_TRUE(AwaitRetry(item, before, after));
        const std::uint64_t delay = CIncomingSharedImage::RetryDelayMs(attempt);
        // Only the first delay and those from the fifteenth on are fixed by number. For attempts 2
        // to 14 the function's own value is used, and the due time is checked against it.
        EXPECT_EQ(delay, attempt == 1 ? 7644u : attempt >= 15 ? 600000u : delay);
        EXPECT_GE(item->GetRetryDue(), before + delay);
        EXPECT_LE(item->GetRetryDue(), after + delay);
        const std::size_t downloads = Jobs<CNetworkReadPicture>().size();
        // This moves the clock exactly to the due time, when nothing may start yet; one more
        // millisecond is needed. A retry due at 7744 starts at 7745.
        AdvanceBy(item->GetRetryDue() - Now());
        m_gallery->RunDueRetries();
        EXPECT_EQ(Jobs<CNetworkReadPicture>().size(), downloads) << "not before its due time";
        AdvanceBy(1);
        m_gallery->RunDueRetries();
        EXPECT_EQ(Jobs<CNetworkReadPicture>().size(), downloads + 2) << "both parts again";
        // Starting a retry uses up its due time, so a second call at the same moment must not post
        // the downloads again.
        m_gallery->RunDueRetries();
        EXPECT_EQ(Jobs<CNetworkReadPicture>().size(), downloads + 2) << "one start per due retry";
    }
    // The log gives whole seconds, so 7644 ms reads as 7.
    EXPECT_EQ(Logged(L"shared image: next attempt after 7sec"), 1u);
    // Attempts 15, 16 and 17 reach the upper limit, hence three lines.
    EXPECT_EQ(Logged(L"shared image: next attempt after 600sec"), 3u);
    // The sender gets no receipt for a failure that will be tried again.
    EXPECT_TRUE(ReceiptBodies().empty());
}

TEST_F(SharedImageTransferTest, ADownloadedPictureIsStoredAndReceivedOnce) {
    m_server.SetPicture("p1", Picture{"image/jpeg", "JPEG bytes"});
    const auto item = Receive(m_dispatch);
    // The receipt is posted right after the controller is told, on the download's thread.
    ASSERT_TRUE(WaitForLink([&] { return m_client.Calls("OnHistoryItemChanged") == 1 && !ReceiptBodies().empty(); }));
    // The server has one picture under this id, so the thumbnail and the full image hold the same
    // bytes.
    EXPECT_EQ(item->Bytes(true), "JPEG bytes");
    EXPECT_EQ(item->Bytes(false), "JPEG bytes");
    EXPECT_TRUE(m_gallery->HasImageFile(*item));
    EXPECT_EQ(m_client.LastArgs<std::shared_ptr<CHistoryItem>>("OnHistoryItemChanged"),
              std::make_tuple(std::shared_ptr<CHistoryItem>(item)));
    EXPECT_NE(ReceiptBodies().front().find(R"("status":"received")"), std::string::npos) << ReceiptBodies().front();
    EXPECT_EQ(item->GetRetryDue(), 0u);
}

TEST_F(SharedImageTransferTest, APictureTheServerDoesNotFindAsksItsSenderToShareAgainAndIsNotRetried) {
    const struct {
        bool channel;
        const char* status;
    } cases[] = {{false, R"("status":"error_resend")"},
                 // A channel of the contact list is a known sender as well.
                 {true, R"("status":"error_resend")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The receipts of the first case are still in the list, so the later loop starts at this
        // index and looks only at the new ones.
        const std::size_t receipts = ReceiptBodies().size();
        const auto item =
            Receive(c.channel ? std::shared_ptr<BUDDY_::CItem>(m_news) : std::shared_ptr<BUDDY_::CItem>(m_dispatch));
        // The receipt follows a failed download on another thread, so the wait asks for finished
        // downloads, finished receipts and at least one new receipt. No picture was set on the
        // server, which is why it finds none.
        ASSERT_TRUE(WaitForLink([&] {
            return AllDone<CNetworkReadPicture>() && AllDone<CNetworkMessageStatus>() &&
                   ReceiptBodies().size() > receipts;
        }));
        const auto bodies = ReceiptBodies();
        for (std::size_t i = receipts; i < bodies.size(); ++i) {
            EXPECT_NE(bodies[i].find(c.status), std::string::npos) << bodies[i];
        }
        const std::size_t downloads = Jobs<CNetworkReadPicture>().size();
        // This goes 1 ms past the longest retry delay of 600000, so any retry that had been
        // scheduled would start now.
        AdvanceBy(600001);
        m_gallery->RunDueRetries();
        EXPECT_EQ(Jobs<CNetworkReadPicture>().size(), downloads);
        EXPECT_EQ(m_client.Calls("OnHistoryItemChanged"), 0u);
    }
}

// The jobs hold the item weakly: once the gallery and the transfer are gone, a completion does nothing.
TEST_F(SharedImageTransferTest, ACompletionAfterTheTransferIsGoneDoesNothing) {
    // With both requests unanswered, the downloads are still under way when the gallery is
    // destroyed.
    m_server.StaySilent("download_image_thumb");
    m_server.StaySilent("download_image");
    // Only a weak reference is kept, so after the reset the item can live on only if a job holds
    // it; its expiry shows that none does.
    std::weak_ptr<CIncomingSharedImage> gone = Receive(m_dispatch);
    m_gallery.reset();
    EXPECT_TRUE(gone.expired());
    // The unanswered downloads must come to their end first, because it is their completion that
    // must find no item and do nothing.
    ASSERT_TRUE(CycleUntil([&] { return AllDone<CNetworkReadPicture>(); }, 200000));
    EXPECT_TRUE(ReceiptBodies().empty());
    EXPECT_EQ(m_client.Calls("OnHistoryItemChanged"), 0u);
}

// A review names the picture by its sender, without regard to case, its id and its server id.
TEST_F(SharedImageTransferTest, AReviewReachesTheTransferItNamesAndTellsTheViewer) {
    HoldJobs();
    const auto item = Receive(m_dispatch);
    // Each of the first three rows differs from the announced picture in one of the three parts,
    // so each part is shown to matter by itself. The last row matches with its name in capitals.
    const struct {
        const wchar_t* name;
        const char* pictureId;
        const char* serverId;
        bool found;
    } cases[] = {
        {L"bob", "p1", "p1", false},
        {L"dispatch", "p2", "p1", false},
        {L"dispatch", "p1", "p2", false},
        {L"DISPATCH", "p1", "p1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_gallery->ApplyReview(c.name, c.pictureId, c.serverId, 2, L"moderator"), c.found);
    }
    EXPECT_EQ(item->GetReview().State(), 2);
    // One call after four reviews shows that the three that matched nothing told the viewer
    // nothing.
    EXPECT_EQ(m_client.Calls("OnSharedImageProgress"), 1u);
}

}  // namespace
