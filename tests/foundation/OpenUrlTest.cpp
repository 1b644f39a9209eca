/*
 * Checks which links are handed to xdg-open and in what form. OpenUrl is called with a recorder
 * noting each process start and a sink collecting log entries, so a test sees both what was
 * started and what was reported. Mail links are also cut down to their message fields, a step that
 * has a table of its own.
 */
#include <gtest/gtest.h>

#include "foundation/CLogger.h"
#include "foundation/MailtoLink.h"
#include "foundation/OpenUrl.h"
#include "platform/system/Process.h"
#include "tests/support/LogSink.h"

namespace {

using Started = std::vector<std::vector<std::string>>;

class OpenUrlTest : public testing::Test {
protected:
    // The members are built before this body runs, so the sink exists here although it is declared
    // after the logger.
    OpenUrlTest() { m_logger.AddDevice(m_sink); }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    plat::ScopedProcessRecorder m_recorder;
};

constexpr const char* kOpener = "/usr/bin/xdg-open";

TEST_F(OpenUrlTest, AWebLinkIsHandedToXdgOpenByItsPathAsExactlyOneArgument) {
    // Has blanks in it and is therefore missing from the expected starts below.
    OpenUrl(L"https://example.com/a b?q=1;rm -rf ~&x=$(id)");
    // Blanks make no link; the same link percent-encoded is opened as it stands.
    OpenUrl(L"https://example.com/a%20b?q=1;x=$(id)&y='z'");
    // The link reaches the process as UTF-8, in which ü is C3 BC and ß is C3 9F, with the case of
    // scheme and host unchanged.
    OpenUrl(L"HTTP://Example.com/Grüße");
    OpenUrl(L"mailto:support@example.com?subject=Hi");
    EXPECT_EQ(m_recorder.Started(), (Started{{kOpener, "https://example.com/a%20b?q=1;x=$(id)&y='z'"},
                                             {kOpener,
                                              "HTTP://Example.com/Gr\xC3\xBC\xC3\x9F"
                                              "e"},
                                             {kOpener, "mailto:support@example.com?subject=Hi"}}));
}

TEST_F(OpenUrlTest, AMailLinkReachesTheMailProgramWithItsMessageFieldsOnly) {
    // The field attach goes, and subject moves up to follow the question mark.
    OpenUrl(L"MAILTO:a@example.com?attach=/home/u/.ssh/id_rsa&subject=Hi&body=x");
    EXPECT_EQ(m_recorder.Started(), (Started{{kOpener, "MAILTO:a@example.com?subject=Hi&body=x"}}));
}

TEST(MailtoLink, KeepsSubjectBodyCcAndBccAndDropsEveryOtherField) {
    struct Case {
        const wchar_t* link;
        const wchar_t* kept;
    };
    const Case cases[] = {
        {L"mailto:a@example.com", L"mailto:a@example.com"},
        {L"mailto:a@example.com?subject=Hi%20there&body=Line%0A2&cc=b@example.com&bcc=c@example.com",
         L"mailto:a@example.com?subject=Hi%20there&body=Line%0A2&cc=b@example.com&bcc=c@example.com"},
        {L"mailto:a@example.com?attach=/etc/passwd", L"mailto:a@example.com"},
        {L"mailto:a@example.com?attach=/etc/passwd&subject=x", L"mailto:a@example.com?subject=x"},
        {L"mailto:a@example.com?subject=x&attachment=%2Fetc%2Fshadow&body=y", L"mailto:a@example.com?subject=x&body=y"},
        {L"mailto:?to=a@example.com&Subject=x&BODY=y", L"mailto:?Subject=x&BODY=y"},
        // An escaped name is judged by what it decodes to; a broken escape names no field.
        {L"mailto:a@example.com?%61ttach=/etc/passwd&%73ubject=x", L"mailto:a@example.com?%73ubject=x"},
        {L"mailto:a@example.com?subject%=x&%6=y&body%ZZ=z", L"mailto:a@example.com"},
        {L"mailto:a@example.com?subject&&body=", L"mailto:a@example.com?subject&body="},
        {L"mailto:a@example.com?in-reply-to=x&x-mailer=y&file=z", L"mailto:a@example.com"},
        {L"mailto:a@example.com?subject=a?attach=b", L"mailto:a@example.com?subject=a?attach=b"},
    };
    // The first question mark opens the fields and ampersands part them. A later question mark
    // belongs to a value, so subject=a?attach=b is a single field. Empty fields go, a field
    // without a value stays, and the question mark itself goes when no field is left. Kept fields
    // keep their spelling, as in Subject and %73ubject.
    for (const Case& c : cases) {
        EXPECT_EQ(foundation::KeepMessageFieldsOfMailto(c.link), c.kept) << c.link;
    }
}

TEST_F(OpenUrlTest, OtherSchemesAreRefusedAndLoggedWithoutTheLink) {
    // Some literals are split after a hex escape because C++ takes every hex digit that follows:
    // without the split, \x9B31m would be read as the one character \x9B31.
    const wchar_t* refused[] = {
        L"file:///etc/passwd",
        L"javascript:alert(1)",
        L"FILE:///home",
        L"-–help",
        L"--help https://example.com",
        L"/usr/bin/xterm",
        L"ftp://example.com",
        L"https:",
        L"http:/one-slash",
        L"https://x.com/\nsecond",
        L"https://x.com/\tt",
        L"data:text/html,hi",
        L"https://x.com/\x85next",
        L"https://x.com/\x9B"
        L"31m",
        L"https://x.com/\x7F",
        L"https://example.com/\x202Egnp.exe",
        L"https://example.com/\x202A"
        L"a",
        L"https://example.com/\x2066"
        L"a\x2069",
        L"mailto:a@example.com?subject=\x202Dx",
    };
    for (const wchar_t* url : refused) {
        OpenUrl(url);
    }
    EXPECT_TRUE(m_recorder.Started().empty());
    // One entry per link is expected, whatever the reason for the refusal.
    EXPECT_EQ(m_sink->Count(L"OpenUrl: refused a link with scheme"), std::size(refused));
    EXPECT_EQ(m_sink->Count(L"'javascript'"), 1u);
    // The log may name the scheme, but nothing of the rest of the link, which could be private.
    EXPECT_EQ(m_sink->Count(L"passwd"), 0u);
}

TEST_F(OpenUrlTest, AnEmptyTextDoesNothing) {
    OpenUrl(L"");
    EXPECT_TRUE(m_recorder.Started().empty());
    EXPECT_TRUE(m_sink->Entries().empty());
}

TEST_F(OpenUrlTest, AFailedStartIsLogged) {
    m_recorder.SetResult(false);
    OpenUrl(L"https://example.com/");
    // The recorder notes the attempt even when it is told to report failure.
    EXPECT_EQ(m_recorder.Started().size(), 1u);
    EXPECT_EQ(m_sink->Count(L"OpenUrl: could not start xdg-open"), 1u);
}

}  // namespace
