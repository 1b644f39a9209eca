/*
 * Checks how a URI list, as passed in drag and drop or the clipboard, becomes local file paths.
 * Entries that name no file on this host are dropped one by one without affecting their
 * neighbours.
 */
#include "platform/ui/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* list;
    std::vector<std::wstring> files;
};

class UriListTest : public ::testing::TestWithParam<Case> {};

// The host name is compared without regard to case, and `localhost` counts as this host too.
TEST_P(UriListTest, NamesOnlyTheFilesOfThisHost) {
    EXPECT_EQ(plat::detail::FilesOfUriList(GetParam().list, "Talvik-Host"), GetParam().files) << GetParam().list;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UriListTest,
    ::testing::Values(Case{"file:///tmp/a.png\r\n", {L"/tmp/a.png"}},
                      Case{"file:///tmp/a.png\r\nfile:///tmp/b.jpg", {L"/tmp/a.png", L"/tmp/b.jpg"}},
                      Case{"FILE:///x\nfile:/y\n", {L"/x", L"/y"}},
                      Case{"file://localhost/a\r\nfile://LOCALHOST/b\r\nfile://talvik-host/c\r\n",
                           {L"/a", L"/b", L"/c"}},
                      Case{"file://elsewhere/a\r\nfile://talvik-host.example/b\r\n", {}},
                      Case{"file:///two%20words/B%C3%BCro%2fx.PNG", {L"/two words/B\u00FCro/x.PNG"}},
                      Case{"  file:///spaced.png \t\r\n", {L"/spaced.png"}},
                      Case{"# file:///comment.png\r\n\r\nfile:///kept.png", {L"/kept.png"}},
                      Case{"https://example.com/a.png\r\nhttp://x/b.png\r\ndata:image/png,AAAA\r\nsmb://h/c.png", {}},
                      Case{"file:///a.png?x=1\r\nfile:///b.png#part\r\nfile:///c%23.png", {L"/c#.png"}},
                      Case{"file:///broken%2\r\nfile:///broken%zz\r\nfile:///%", {}},
                      Case{"file:///null%00.png\r\nfile://\r\nfile:\r\nfile:relative.png", {}},
                      Case{"file:///latin1%FC.png\r\nfile:///fine%C3%BC.png", {L"/fine\u00FC.png"}}, Case{"", {}}));

TEST(UriList, ARawNullRefusesItsUriRatherThanCuttingThePath) {
    using namespace std::string_literals;
    // The `s` suffix keeps the text after the null; a `const char*` as in Case would end there.
    const std::string list = "file:///a\0b.png\r\nfile:///c.png"s;
    EXPECT_EQ(plat::detail::FilesOfUriList(list, ""), (std::vector<std::wstring>{L"/c.png"}));
}

}  // namespace
