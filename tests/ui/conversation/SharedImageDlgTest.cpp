/*
 * Checks the viewer of shared images as a whole: browsing, arrivals, header, saving, sizing and
 * the results it ends with. Image writes a picture's files into the gallery, Store puts its record
 * into the history, and Open runs the viewer modally on the UI thread and leaves its result in a
 * future. The test thread then clicks, reads the controls and ends the viewer before it opens the
 * next, since the fixture keeps one result at a time. Time is virtual, so waiting for the history
 * means advancing the clock with RunUntil. Pictures made but not stored serve as arrivals or as
 * pictures outside the context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/Services.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/HistoryTime.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/system/SpecialFolders.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/webview/FileDialog.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "ui/conversation/images/CSharedImageDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace {

using namespace plat;

// In seconds since 1970; the clock takes milliseconds, hence the factor of 1000 in the
// constructor.
constexpr std::int64_t kNow = 1700000000;
// The top byte is the opacity. Comparisons of painted colours mask it off with 0xFFFFFF.
constexpr std::uint32_t kRed = 0xFFFF0000;

// alice's viewer over her real history and gallery in a folder of their own, with bob in her contact list, on the
// virtual clock; the language is the built-in English one.
class SharedImageDlgTest : public ::testing::Test {
protected:
    // The order matters: the clock is set first, then the client gets what it hands out, and only
    // then is the history made over that client. The history is given to the client once it has
    // loaded, so no viewer starts on a half-read one.
    SharedImageDlgTest() {
        m_clock->SetUnixMs(kNow * 1000);
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetClock>(&m_cucoo);
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetGallery>(m_gallery);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        EXPECT_TRUE(m_list->AddItem(m_bob));
        EXPECT_TRUE(m_list->AddItem(m_carol));
        m_history =
            std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
        // Runs the virtual clock until loading is over; after 30000 milliseconds without that the
        // wait gives up and the check fails.
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return !m_history->IsLoading(); }, 30000));
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
        m_ui.OnUi([this] { m_dispatch.emplace(); });
    }
    // The client's result is emptied and its recorded arguments cleared before the reset, because
    // a shared pointer left in either would keep the history alive beyond it.
    ~SharedImageDlgTest() override {
        m_ui.OnUi([this] { m_dispatch.reset(); });
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_client.ClearJournal();
        m_history.reset();
    }

    // A picture received from `from` `minutesAgo` before now, its file a red PNG (or `picture`) in the gallery.
    std::shared_ptr<CHistoryItemImage> Image(const std::shared_ptr<BUDDY_::CBuddy>& from, int minutesAgo,
                                             std::optional<std::string> picture = std::nullopt) {
        // Ten minutes ago is 1700000000 - 600 = 1699999400. The one time is used as both times of
        // the record.
        const FILETIME time = history::StoredSecondsToFileTime(kNow - 60LL * minutesAgo);
        auto image = std::make_shared<CHistoryItemImage>(true, *from, L"", L"", time, time, "image/png",
                                                         CHistoryItemImage::kLibrary);
        // Two pictures belong to an item: a small one of 2 × 2, so four pixels, under `true`, and
        // the full one of 40 × 30, so 1200 pixels, under `false`. `picture` replaces only the full
        // one.
        image->Bytes(true) = test::EncodePng(2, 2, std::vector<std::uint32_t>(4, kRed));
        image->Bytes(false) = picture ? *picture : test::EncodePng(40, 30, std::vector<std::uint32_t>(1200, kRed));
        // The files are in the gallery from here on, but the history does not know the picture
        // until it is queued there.
        EXPECT_TRUE(m_gallery->SaveImageFiles(*image));
        return image;
    }
    // Pictures in the history, found there as the viewer finds them.
    void Store(const std::vector<std::shared_ptr<CHistoryItemImage>>& images) {
        for (const auto& image : images) {
            m_history->QueueItem(image);
        }
        // Queued items turn up in the history only after a while, so the wait asks for them with
        // the viewer's own query. It counts bob's pictures alone: one of carol's would never raise
        // the count, and tests that store hers queue and wait by themselves.
        EXPECT_TRUE(test::RunUntil(
            *m_clock,
            [&] {
                HistoryItemList items;
                m_history->GetContactImages(m_bob, items);
                return items.size() >= images.size();
            },
            30000));
    }

    // The viewer of `image` over bob's pictures, run modally; its window once it runs.
    HWND Open(const std::shared_ptr<CHistoryItemImage>& image,
              const std::shared_ptr<BUDDY_::CItem>& contact = nullptr) {
        // No contact means bob here. A viewer without a contact has to be opened through OpenIn.
        return OpenIn(image, contact ? contact : m_bob, L"");
    }
    // The viewer over the pictures of `contact`, or without one of `search`.
    HWND OpenIn(const std::shared_ptr<CHistoryItemImage>& image, const std::shared_ptr<BUDDY_::CItem>& contact,
                const std::wstring& search) {
        // A list, because the running call keeps a reference to its dialog and a later
        // emplace_back must not move it.
        CSharedImageDlg& dialog = m_dialogs.emplace_back(CSharedImageDlg::Services{&m_client, &*m_dispatch}, image);
        dialog.SetContext(contact, search);
        // DoModal returns only when the viewer ends, so it is started on the UI thread and its
        // result waits in the future while the test goes on.
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog.m_hWnd;
    }
    CSharedImageDlg& Dialog() { return m_dialogs.back(); }
    // Ends the viewer by a command and gives its result. It works once for each Open, since get()
    // empties the future.
    INT_PTR End(HWND dialog, int command) {
        m_ui.Send(dialog, 0, WM_COMMAND, static_cast<WPARAM>(command));
        m_ui.RunUntilIdle();
        // Asked without waiting: get() on a viewer that is still open would block the test for
        // good. The 0 returned comes with a recorded failure.
        if (m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "the viewer did not end";
            return 0;
        }
        return m_result.get();
    }
    std::wstring Counter(HWND dialog) { return m_ui.Text(dialog, CSharedImageDlg::kCounter); }

    // Declared first and so destroyed last: the history and the harness run on this clock.
    plat::ScopedVirtualClock m_clock;
    test::IsolatedRoot m_root;
    test::TempFolder m_settingsFolder;
    test::RecordingClient m_client;
    CucooClock m_cucoo;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // Made before bob and carol, who take their model lock from it.
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CBuddy> m_carol = std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr());
    std::shared_ptr<CGallery> m_gallery =
        std::make_shared<CGallery>(nullptr, m_settingsFolder.Path().wstring(), commands::Services{});
    std::shared_ptr<CHistoryManager> m_history;
    std::list<CSharedImageDlg> m_dialogs;
    test::UiHarness m_ui{*m_clock};  // after the dialogs, so that their windows go first
    // Empty until the constructor fills it on the UI thread. Each viewer gets a pointer to it, so
    // it must be there before Open.
    std::optional<kit::UiThread> m_dispatch;
    std::future<INT_PTR> m_result;
};

// Opened for a picture that is not among bob's, the viewer stands after his last one.
TEST_F(SharedImageDlgTest, APictureOutsideTheContextCountsAfterTheLastAndTheArrowsStopAtTheEnds) {
    const std::vector images = {Image(m_bob, 30), Image(m_bob, 20), Image(m_bob, 10)};
    Store(images);
    // carol's picture is neither stored nor bob's, so it has no place of its own among the three.
    const HWND dialog = Open(Image(m_carol, 5));
    EXPECT_EQ(m_ui.Text(dialog), L"Shared image (bob)");
    EXPECT_EQ(m_ui.Text(dialog, CSharedImageDlg::kPrevious), L"\u00ab");
    EXPECT_EQ(m_ui.Text(dialog, CSharedImageDlg::kNext), L"\u00bb");
    EXPECT_FALSE(m_ui.IsVisible(dialog, CSharedImageDlg::kHidden));
    struct Step {
        int button;  // 0: as opened
        std::wstring counter;
        int image;  // -1: the picture opened
    };
    // "4 / 3" is the place behind the last of three. Next does nothing there, and Previous enters
    // the list at its last picture. From 3 / 3, Next stays too, so there is no way back to the
    // picture opened.
    const Step steps[] = {
        {0, L"4 / 3", -1},
        {CSharedImageDlg::kNext, L"4 / 3", -1},
        {CSharedImageDlg::kPrevious, L"3 / 3", 2},
        {CSharedImageDlg::kNext, L"3 / 3", 2},
        {CSharedImageDlg::kPrevious, L"2 / 3", 1},
        {CSharedImageDlg::kPrevious, L"1 / 3", 0},
        {CSharedImageDlg::kPrevious, L"1 / 3", 0},
        {CSharedImageDlg::kNext, L"2 / 3", 1},
    };
    // Noted before the first click, since the current image changes with each step.
    const std::string opened = Dialog().GetCurrentImage()->GetHistoryId();
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "button " << step.button << " to " << step.counter);
        if (step.button != 0) {
            m_ui.Click(dialog, step.button);
        }
        EXPECT_EQ(Counter(dialog), step.counter);
        EXPECT_EQ(Dialog().GetCurrentImage()->GetHistoryId(),
                  step.image < 0 ? opened : images[static_cast<std::size_t>(step.image)]->GetHistoryId());
    }
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
    // The dialog still knows its picture after it has ended; the last step left it on the second
    // of the three.
    EXPECT_EQ(Dialog().GetCurrentImage()->GetHistoryId(), images[1]->GetHistoryId());
}

TEST_F(SharedImageDlgTest, DeleteEscapeAndTheCloseBoxEndWithTheirResults) {
    const auto image = Image(m_bob, 10);
    Store({image});
    HWND dialog = Open(image);
    EXPECT_EQ(Counter(dialog), L"1 / 1");
    m_ui.Click(dialog, CSharedImageDlg::kDelete);
    // The click alone must end the viewer, so End is not used here. The ASSERT keeps get() from
    // blocking if it did not.
    ASSERT_EQ(m_result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(m_result.get(), CSharedImageDlg::kResultDelete);
    // The result says that a picture is to be deleted, and the current image says which one.
    EXPECT_EQ(Dialog().GetCurrentImage(), image);

    dialog = Open(image);
    m_ui.Press(VK_ESCAPE);
    ASSERT_EQ(m_result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(m_result.get(), CSharedImageDlg::kResultCancel);

    dialog = Open(image);
    m_ui.Send(dialog, 0, WM_CLOSE);
    // A bare Send is followed by a run until idle, so that the modal call can return before the
    // future is asked.
    m_ui.RunUntilIdle();
    ASSERT_EQ(m_result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(m_result.get(), CSharedImageDlg::kResultCancel);
}

// Arrivals come from the history's thread one after the other, before the UI thread takes either.
TEST_F(SharedImageDlgTest, PicturesArrivingTogetherFromAnotherThreadAreEachAddedOnce) {
    const auto first = Image(m_bob, 10);
    Store({first});
    const HWND dialog = Open(first);
    EXPECT_EQ(Counter(dialog), L"1 / 1");
    const auto second = Image(m_bob, 5);
    const auto third = Image(m_bob, 4);
    const auto others = Image(m_carol, 3);
    // Five arrivals, of which two count: `second` comes twice, `others` is carol's, and `first`
    // was there from the start. One picture and two new ones make three.
    std::thread([&] {
        Dialog().OnImageArrived(second);
        Dialog().OnImageArrived(third);
        Dialog().OnImageArrived(second);
        Dialog().OnImageArrived(others);
        Dialog().OnImageArrived(first);
    }).join();
    m_ui.RunUntilIdle();
    // The viewer stays on the picture it showed; arrivals only lengthen the list behind it.
    EXPECT_EQ(Counter(dialog), L"1 / 3");
    m_ui.Click(dialog, CSharedImageDlg::kNext);
    EXPECT_EQ(Dialog().GetCurrentImage(), second);
    m_ui.Click(dialog, CSharedImageDlg::kNext);
    EXPECT_EQ(Dialog().GetCurrentImage(), third);
    EXPECT_EQ(Counter(dialog), L"3 / 3");
    EXPECT_EQ(End(dialog, IDCANCEL), CSharedImageDlg::kResultCancel);
}

// The colour in the middle of the picture's area, as it paints.
std::uint32_t MiddleOfArea(test::UiHarness& ui, const CSharedImageDlg& dialog) {
    return ui.OnUi([&] {
        // The bitmap belongs to this function and is deleted once the pixel is read. Without one
        // the colour stays 0, which is neither the red nor the white that the tests expect, so a
        // failed rendering cannot pass for either.
        const HBITMAP rendering = RenderWindow(dialog.Area().GetHwnd());
        std::uint32_t colour = 0;
        if (rendering) {
            // Rows lie one after the other: in a rendering 40 wide and 30 high the middle is 15 *
            // 40 + 20 = 620.
            colour = rendering->PixelData()[(rendering->height / 2) * rendering->width + rendering->width / 2];
            DeleteObject(rendering);
        }
        return colour;
    });
}

TEST_F(SharedImageDlgTest, AMissingOrUndecodablePictureLeavesTheAreaWhiteUnderAFullHeader) {
    const auto shown = Image(m_bob, 30);
    // Begins with the signature of a PNG file but has no image data behind it.
    const auto damaged = Image(m_bob, 20, std::string("\x89PNG\r\n\x1a\n not really"));
    const auto missing = Image(m_bob, 10);
    Store({shown, damaged, missing});
    // Removed only after the record is in the history, so the viewer still lists a picture whose
    // file is gone.
    std::filesystem::remove(m_gallery->GetImagePath(*missing, CGallery::kPicture));
    const HWND dialog = Open(shown);
    // Checked first: it shows that the area paints and is read correctly, without which the white
    // below would prove little.
    EXPECT_EQ(MiddleOfArea(m_ui, Dialog()) & 0xFFFFFF, kRed & 0xFFFFFF) << "a picture that decodes shows";
    // In the order of the history, oldest first, so each Next leads to the next pair. The age and
    // origin must be there although nothing can be painted.
    for (const auto& [image, time] :
         {std::pair{damaged, L"20 minutes ago  from gallery"}, std::pair{missing, L"10 minutes ago  from gallery"}}) {
        m_ui.Click(dialog, CSharedImageDlg::kNext);
        ASSERT_EQ(Dialog().GetCurrentImage(), image);
        EXPECT_EQ(MiddleOfArea(m_ui, Dialog()) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(m_ui.OnUi([&] { return Dialog().Header().TimeLine(); }), time);
    }
    EXPECT_FALSE(m_ui.OnUi([&] { return Dialog().Header().TitleLine(); }).empty());
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

TEST_F(SharedImageDlgTest, TheHeaderMarksAReceivedPictureSeenTimesOutItsReviewAndShowsTheSenderOffline) {
    // bob is made online so that his icon differs from the offline one; otherwise the switch
    // further down would change nothing visible.
    CStatusRecord online;
    online.code = BUDDY_::kStatusOnline;
    m_bob->SetStatusInfo(online);
    // The two pictures lie on either side of an hour, 61 and 59 minutes old. Both are in review
    // state 1, so only the age makes one time out while the other still waits.
    const auto waiting = Image(m_bob, 61);
    waiting->SetReview(1, L"");
    const auto recent = Image(m_bob, 59);
    recent->SetReview(1, L"");
    Store({waiting, recent});
    const HWND dialog = Open(waiting);
    const auto header = [&] { return m_ui.OnUi([&] { return Dialog().Header().StatusLine(); }); };
    EXPECT_EQ(header(), L"Review timeout");
    // Being shown is enough to mark the picture as read; nothing was clicked yet.
    EXPECT_TRUE(waiting->IsRead());
    m_ui.Click(dialog, CSharedImageDlg::kNext);
    EXPECT_EQ(header(), L"Waiting for review");

    const int frame = m_ui.OnUi([&] { return Dialog().Header().IconFrame(); });
    EXPECT_EQ(frame, m_bob->GetStatus());
    EXPECT_NE(frame, CTopHeader::kOfflineFrame);
    // The viewer's own offline state overrides the sender's status, and taking it back restores
    // the same frame.
    m_ui.OnUi([&] { Dialog().SetOffline(true); });
    EXPECT_EQ(m_ui.OnUi([&] { return Dialog().Header().IconFrame(); }), CTopHeader::kOfflineFrame);
    m_ui.OnUi([&] { Dialog().SetOffline(false); });
    EXPECT_EQ(m_ui.OnUi([&] { return Dialog().Header().IconFrame(); }), frame);

    // The review applied comes as a change of a record; the picture shown is shown again.
    recent->SetReview(3, L"ann");
    m_ui.OnUi([&] { Dialog().OnImageChanged(); });
    EXPECT_EQ(header(), L"Approved by ann");
    EXPECT_EQ(Counter(dialog), L"2 / 2");
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

TEST_F(SharedImageDlgTest, APictureSeenInTheViewerNoLongerCountsAsNewForItsSender) {
    const auto image = Image(m_bob, 10);
    Store({image});
    // The picture is counted as new under its history id, the key by which the viewer can take it
    // off again. The check of 1 before opening gives the 0 afterwards its meaning.
    m_list->AddNewMessageRef(m_bob, image->GetHistoryId());
    ASSERT_EQ(m_list->GetNewMessageCountOf(m_bob), 1);
    const HWND dialog = Open(image);
    EXPECT_TRUE(image->IsRead());
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 0);
    // The number of refreshes is left open; what matters is that there was one and that the last
    // was for bob.
    ASSERT_GE(m_client.Calls<&CClient::RefreshContact>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::RefreshContact>()), m_bob);
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

TEST_F(SharedImageDlgTest, ASearchBrowsesThePicturesItFindsAndTakesTheArrivalsItWouldFind) {
    const auto bobs = Image(m_bob, 30);
    const auto carols = Image(m_carol, 20);
    Store({bobs});
    // Queued apart from Store, which looks only at bob's pictures. The wait that follows uses an
    // empty search, which finds the pictures of both.
    m_history->QueueItem(carols);
    EXPECT_TRUE(test::RunUntil(
        *m_clock,
        [&] {
            HistoryItemList items;
            m_history->SearchImages(L"", 0, items);
            return items.size() == 2;
        },
        30000));
    // With no contact, the search text decides: it appears in the title, and bob's picture is left
    // out of the count.
    const HWND dialog = OpenIn(carols, nullptr, L"carol");
    EXPECT_EQ(m_ui.Text(dialog), L"Shared image (carol)");
    EXPECT_EQ(Counter(dialog), L"1 / 1");
    // These two are never queued in the history; the viewer hears of them only through
    // OnImageArrived. The one from bob does not match the search, so the count grows by one.
    const auto bobsNext = Image(m_bob, 5);
    const auto carolsNext = Image(m_carol, 4);
    std::thread([&] {
        Dialog().OnImageArrived(bobsNext);
        Dialog().OnImageArrived(carolsNext);
    }).join();
    m_ui.RunUntilIdle();
    EXPECT_EQ(Counter(dialog), L"1 / 2");
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);

    // Without a search every picture is browsed, and every arrival taken.
    const HWND all = OpenIn(bobs, nullptr, L"");
    EXPECT_EQ(m_ui.Text(all), L"Shared image");
    EXPECT_EQ(Counter(all), L"1 / 2");
    std::thread([&] { Dialog().OnImageArrived(bobsNext); }).join();
    m_ui.RunUntilIdle();
    EXPECT_EQ(Counter(all), L"1 / 3");
    EXPECT_EQ(End(all, IDOK), CSharedImageDlg::kResultOk);
}

// The Save dialog's answers: a path for each request, nothing (cancelled) once they are used up.
class SaveAnswers {
public:
    // The responder keeps `this`, so the object must stay where it was made. The request is noted
    // first, which makes the count the number of the request: the first takes m_paths[0], and with
    // one path the second finds 2 > 1 and is cancelled.
    explicit SaveAnswers(std::vector<std::wstring> paths)
        : m_paths(std::move(paths)), m_responder([this](const FileDialogRequest& request) {
              m_requests.push_back(request);
              return m_requests.size() <= m_paths.size() ? std::optional(m_paths[m_requests.size() - 1]) : std::nullopt;
          }) {}
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::vector<std::wstring> m_paths;
    std::vector<FileDialogRequest> m_requests;
    // Declared last, so that the paths and requests exist before a request can come and outlast
    // the responder.
    ScopedFileDialogResponder m_responder;
};

// The user answered the replacement question with yes in the dialog, which then gave the path.
TEST_F(SharedImageDlgTest, SavingOverAnExistingFileReplacesItWithThePictureForTheUserAlone) {
    std::filesystem::path pictures;
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::Pictures, &pictures, true));
    const std::filesystem::path target = pictures / "kept.jpg";
    // An older file stands at the target, so the save has to replace it and not just create it.
    test::WriteFileBytes(target, "an older picture");
    const auto image = Image(m_bob, 10);
    Store({image});
    const HWND dialog = Open(image);
    const SaveAnswers answers({target.wstring()});
    const ScopedMessageBoxResponder boxes(IDOK);
    m_ui.Click(dialog, CSharedImageDlg::kSave);
    ASSERT_EQ(answers.Requests().size(), 1u);
    const FileDialogRequest& asked = answers.Requests().front();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.owner, dialog);
    EXPECT_EQ(asked.folder, pictures.wstring());
    // "Orvan_bob_" has 10 characters, and 15 for the date and time follow. The extension is not
    // part of the name but is asked for separately.
    EXPECT_EQ(asked.name.substr(0, 10), L"Orvan_bob_");
    EXPECT_EQ(asked.name.size(), 10u + 15u) << "the date and time";
    EXPECT_EQ(asked.defaultExtension, L"jpg");
    EXPECT_NE(asked.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_NE(asked.flags & OFN_PATHMUSTEXIST, 0u);
    // The full picture is what is saved, byte for byte, and not the small one of 2 × 2.
    EXPECT_EQ(test::ReadFileBytes(target), image->Bytes(false));
    // Read and write for the owner, nothing for the group or others.
    EXPECT_EQ(test::FileMode(target), 0600u);
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

TEST_F(SharedImageDlgTest, ANameTheFileSystemCannotTakeIsOfferedAgainWithoutTheSender) {
    // 300 characters, some beyond ASCII.
    const auto longName = std::make_shared<BUDDY_::CBuddy>(std::wstring(150, L'\u00e9') + std::wstring(150, L'x'),
                                                           m_list->GetModelLockPtr());
    // In UTF-8 the name takes 150 * 2 + 150 = 450 bytes, more than the 255 that common file
    // systems allow for one file name.
    ASSERT_TRUE(m_list->AddItem(longName));
    const auto image = Image(longName, 10);
    // Queued without Store, whose wait counts bob's pictures and would run out here.
    m_history->QueueItem(image);
    const HWND dialog = Open(image, longName);
    // With no paths at all, the very first request is answered as cancelled.
    const SaveAnswers cancelled({});
    const ScopedMessageBoxResponder boxes(IDOK);
    m_ui.Click(dialog, CSharedImageDlg::kSave);
    // The name is shortened before the user is asked, so there is a single request, and it has
    // just the 6 characters of "Orvan_" and the 15 of the date and time.
    ASSERT_EQ(cancelled.Requests().size(), 1u) << "the first name never reached the user";
    EXPECT_EQ(cancelled.Requests().front().name.substr(0, 6), L"Orvan_");
    EXPECT_EQ(cancelled.Requests().front().name.size(), 6u + 15u);
    EXPECT_TRUE(boxes.Asked().empty()) << "a cancelled dialog does nothing";
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

TEST_F(SharedImageDlgTest, ACopyThatFailsIsToldWithThePath) {
    const std::filesystem::path notAFolder = m_root.Path() / "plain file";
    // A plain file stands where the target needs a folder, so the copy must fail whatever the
    // rights of the user.
    test::WriteFileBytes(notAFolder, "x");
    const std::wstring target = (notAFolder / "picture.jpg").wstring();
    const auto image = Image(m_bob, 10);
    Store({image});
    const HWND dialog = Open(image);
    const SaveAnswers answers({target});
    const ScopedMessageBoxResponder boxes(IDOK);
    m_ui.Click(dialog, CSharedImageDlg::kSave);
    // One message and no more; it carries the whole path, so that the user sees which file was not
    // written.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked().front().text, L"Failed to save the image as " + target);
    EXPECT_EQ(boxes.Asked().front().caption, L"Save failed");
    EXPECT_EQ(boxes.Asked().front().type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

// "100%" on a screen of 1000 × 700 whose work area leaves 40 pixels at the bottom.
TEST_F(SharedImageDlgTest, TheNaturalSizeIsFittedIntoTheWorkArea) {
    const RECT work{0, 0, 1000, 660};
    // This setting is global and outlives the test unless it is taken back. The checks in the loop
    // are therefore EXPECTs, since an ASSERT would return before the reset at the end.
    detail::SetDisplayScreen(detail::DisplayScreen{SIZE{1000, 700}, work});
    struct Case {
        const char* name;
        int pictureHeight;
        int top;  // where the window is moved before "100%"
        bool fullHeight;
        bool keepsTop;
    };
    const Case cases[] = {
        {"taller than the work area", 900, 10, true, false},
        {"sticks out below", 300, 500, false, false},
        {"fits", 300, 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 400;
        // Not stored in the history: the viewer shows the picture it is opened for even if it is
        // not among bob's.
        const auto image =
            Image(m_bob, 10,
                  test::EncodePng(width, c.pictureHeight, std::vector<std::uint32_t>(width * c.pictureHeight, kRed)));
        const HWND dialog = Open(image);
        const auto windowRect = [&] {
            return m_ui.OnUi([&] {
                RECT rect{};
                GetWindowRect(dialog, &rect);
                return rect;
            });
        };
        // The zero size and the null window are ignored because of the two flags; only the
        // position changes.
        m_ui.OnUi([&] { SetWindowPos(dialog, nullptr, 30, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
        const RECT before = windowRect();
        m_ui.Click(dialog, CSharedImageDlg::kNaturalSize);
        const RECT after = windowRect();
        EXPECT_EQ(after.left, 30);
        // Three outcomes: a picture of 900 cannot fit in 660, so the window fills the work area
        // from 0 to 660. One of 300 at top 500 would reach below 660, so the window moves up at
        // its own height. At top 20 it has room and stays.
        if (c.fullHeight) {
            EXPECT_EQ(after.top, work.top);
            EXPECT_EQ(after.bottom, work.bottom);
        } else if (c.keepsTop) {
            EXPECT_EQ(after.top, before.top);
            EXPECT_EQ(after.bottom, before.bottom);
        } else {
            EXPECT_EQ(after.bottom, work.bottom);
            EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        }
        RECT client{};
        m_ui.OnUi([&] { GetClientRect(Dialog().Area().GetHwnd(), &client); });
        if (!c.fullHeight) {
            // The frame takes one pixel on each side, so a picture of 300 needs an area 302 high.
            EXPECT_EQ(client.bottom, c.pictureHeight + 2) << "the picture at its own size in its frame";
            // Holds only if the area is at least 402 wide. It may be wider, since the window can
            // need more room than the picture.
            EXPECT_EQ(client.right, std::max<LONG>(width + 2, client.right));
        }
        EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
    }
    // Gives the default screen back to the tests that follow.
    detail::SetDisplayScreen(std::nullopt);
}

// A drag may not make the window smaller than its least size; the dragged edge gives way.
TEST_F(SharedImageDlgTest, ADragKeepsTheLeastSizeByMovingTheDraggedEdge) {
    const auto image = Image(m_bob, 10);
    Store({image});
    const HWND dialog = Open(image);
    MINMAXINFO limits{};
    // The least size is asked from the window itself, so the expectations below follow it.
    m_ui.Send(dialog, 0, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const int width = limits.ptMinTrackSize.x;
    const int height = limits.ptMinTrackSize.y;
    // The limits start as zero and would stay so if the window did not answer; the expected
    // rectangles would then mean nothing.
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // The edge opposite the dragged one stays put: a drag at the left keeps the right side at 410
    // and puts the left at 410 - width. Where the bottom is not dragged, it stays at 110 and the
    // top gives way, also for a drag at the left or right alone.
    struct Case {
        UINT edge;
        RECT expected;
    };
    // Each drag asks for 10 × 10 from (400, 100).
    const Case cases[] = {
        {WMSZ_LEFT, {410 - width, 110 - height, 410, 110}},
        {WMSZ_RIGHT, {400, 110 - height, 400 + width, 110}},
        {WMSZ_TOPLEFT, {410 - width, 110 - height, 410, 110}},
        {WMSZ_BOTTOMLEFT, {410 - width, 100, 410, 100 + height}},
        {WMSZ_BOTTOMRIGHT, {400, 100, 400 + width, 100 + height}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edge " << c.edge);
        // Made anew for each edge, because the window writes its correction into this rectangle.
        RECT drag{400, 100, 410, 110};
        m_ui.Send(dialog, 0, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&drag));
        EXPECT_EQ(drag.left, c.expected.left);
        EXPECT_EQ(drag.top, c.expected.top);
        EXPECT_EQ(drag.right, c.expected.right);
        EXPECT_EQ(drag.bottom, c.expected.bottom);
    }
    EXPECT_EQ(End(dialog, IDOK), CSharedImageDlg::kResultOk);
}

}  // namespace
