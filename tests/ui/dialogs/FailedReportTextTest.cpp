/*
 * Checks the message shown when a problem report could not be delivered. FailedReportDescription
 * puts the path's names and the address into a text with placeholders, giving link markup. Show
 * then parses that markup the way the link control does, so the assertions compare visible texts
 * and not raw markup. ReportFolder is checked with the same paths, because the folder link has to
 * open the folder whose name it shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/dialogs/report/FailedReportText.h"
#include "ui/kit/links/LinkText.h"

namespace {

constexpr const wchar_t* kEnglish =
    L"There was an error while trying to deliver your problem report. A copy of the report was saved to %documents% "
    L"folder on your computer. Please try again or email %file% to %email%";

// What the link control shows for the markup: the links' texts by target, and the whole text.
struct ReportShown {
    std::wstring documents;
    std::wstring file;
    std::wstring email;
    std::wstring plain;
    std::size_t links = 0;
};

// Link texts are appended, not assigned, so a link that the parser splits into several items still
// comes out whole. The number of links is taken separately from LinkStarts, which is why a split
// link does not count twice. Items with another target show up only in the plain text.
ReportShown Show(const std::wstring& markup) {
    const kit::LinkText text = kit::ParseLinkMarkup(markup);
    ReportShown shown;
    shown.plain = text.plainText;
    shown.links = kit::LinkStarts(text.items).size();
    for (const kit::LinkItem& item : text.items) {
        if (item.target == L"documents") {
            shown.documents += item.text;
        } else if (item.target == L"file") {
            shown.file += item.text;
        } else if (item.target == L"email") {
            shown.email += item.text;
        }
    }
    return shown;
}

TEST(FailedReportText, TheNamesOfThePathBecomeTheThreeLinksAndShowAsTheyAre) {
    struct Case {
        std::wstring path;
        std::wstring documents;
        std::wstring file;
        std::wstring folder;  // what the folder links open
    };
    // A path with no named folder shows the word Documents and has an empty folder to open.
    // Percent signs in names stay as they are: the folder a%file%b must not have its middle
    // replaced by the file name. With a doubled slash the link shows Docs, while the folder to
    // open keeps one slash at its end.
    const Case cases[] = {
        {L"/home/ann/Documents/report-1.txt", L"Documents", L"report-1.txt", L"/home/ann/Documents"},
        {L"report.txt", L"Documents", L"report.txt", L""},
        {L"/report.txt", L"Documents", L"report.txt", L""},
        {L"/home/ann/100%/50% off.txt", L"100%", L"50% off.txt", L"/home/ann/100%"},
        {L"/home/ann/a%file%b/x%email%.txt", L"a%file%b", L"x%email%.txt", L"/home/ann/a%file%b"},
        {L"/home/ann/Docs//r.txt", L"Docs", L"r.txt", L"/home/ann/Docs/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        const ReportShown shown = Show(dialogs::FailedReportDescription(kEnglish, L"help@example.org", c.path));
        EXPECT_EQ(shown.links, 3u);
        EXPECT_EQ(shown.documents, c.documents);
        EXPECT_EQ(shown.file, c.file);
        EXPECT_EQ(shown.email, L"help@example.org");
        EXPECT_EQ(dialogs::ReportFolder(c.path), c.folder);
    }
}

TEST(FailedReportText, ALocalisedTextIsUsedOnlyWithAllThreePlaceHolders) {
    struct Case {
        std::wstring localised;
        std::wstring plainStart;
    };
    // The placeholders may come in any order, but a text without one of them, an empty text or one
    // with upper-case placeholders gives way to the English text.
    const Case cases[] = {
        {L"Copie dans %documents%, fichier %file%, écrivez à %email%",
         L"Copie dans Docs, fichier r.txt, écrivez à a@b"},
        {L"%email% %file% %documents%", L"a@b r.txt Docs"},
        {L"Copie dans %documents%, écrivez à %email%", L"There was an error"},
        {L"", L"There was an error"},
        {L"%EMAIL% %FILE% %DOCUMENTS%", L"There was an error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.localised.begin(), c.localised.end()));
        const ReportShown shown = Show(dialogs::FailedReportDescription(c.localised, L"a@b", L"/home/ann/Docs/r.txt"));
        // Only the beginning is compared, since the fallback rows give just the first words of the
        // English text. A text shorter than that fails the comparison, because substr cuts the
        // length to what is there.
        EXPECT_EQ(shown.plain.substr(0, c.plainStart.size()), c.plainStart);
        EXPECT_EQ(shown.links, 3u);
        EXPECT_EQ(shown.documents, L"Docs");
        EXPECT_EQ(shown.file, L"r.txt");
        EXPECT_EQ(shown.email, L"a@b");
    }
}

}  // namespace
