/*
 * Checks the default file name of a saved picture: a prefix, the sender if wanted, and the date
 * and time, in the given folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "ui/conversation/images/ImageFileName.h"

namespace {

TEST(ImageFileName, TheSendersNameLosesWhatAFileNameMayNotHoldAndTheTimeFollows) {
    // The third field is the day of the week, so this is 2 January, 03:04:05.
    const plat::SYSTEMTIME time{2026, 1, 5, 2, 3, 4, 5, 0};
    struct Case {
        std::wstring sender;
        bool withSender;
        std::wstring name;
    };
    const Case cases[] = {
        {L"bob", true, L"Orvan_bob_20260102_030405"},
        {L"a<b>:c\"d/e\\f|g?h*i", true, L"Orvan_abcdefghi_20260102_030405"},
        {L"tab\there\nnew\x7f", true, L"Orvan_tabherenew_20260102_030405"},
        {L"../up", true, L"Orvan_..up_20260102_030405"},
        {L"bob", false, L"Orvan_20260102_030405"},
        {L"Jos\u00e9 \u738b", true, L"Orvan_Jos\u00e9 \u738b_20260102_030405"},
    };
    for (const Case& c : cases) {
        const auto path = conversation::DefaultImageFileName("/pictures", c.sender, time, c.withSender);
        // "../up" loses its slash and becomes "..up", so a sender's name cannot lead out of the
        // folder.
        EXPECT_EQ(path.parent_path(), "/pictures");
        EXPECT_EQ(path.filename().string(), WideToUtf8(c.name)) << "UTF-8, whatever the locale";
    }
}

}  // namespace
