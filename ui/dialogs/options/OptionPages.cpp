/*
 * Keeps the constant table of option pages and answers questions about it: the whole, the pages of
 * one mode, or one page by id. The mode query returns copies, the other two refer to the table
 * itself.
 */
#include "ui/dialogs/options/OptionPages.h"

#include <algorithm>
#include <array>

namespace NAdvOpt {

namespace {

constexpr std::array<OptionPage, 8> kPages{{
    {101, 0, "interface", "title", L"Interface", true, true},
    {102, 4, "control", "title_sounds", L"Sound alerts", true, false},
    {103, 1, "control", "title", L"Control", true, false},
    {104, 2, "audio", "title", L"Audio", true, true},
    {105, 3, "connection", "title", L"Connection", true, true},
    {106, 5, "vox", "title", L"VOX", true, true},
    {107, 6, "radio", "title", L"Radio", false, true},
    {108, 7, "history_options", "title", L"Local history", true, true},
}};

}  // namespace

std::span<const OptionPage> AllOptionPages() {
    return kPages;
}

std::vector<OptionPage> OptionPagesFor(bool gatewayMode) {
    std::vector<OptionPage> pages;
    // copy_if keeps the table's order. Outside gateway mode seven pages remain, all but 107; in it
    // six, all but 102 and 103.
    std::copy_if(kPages.begin(), kPages.end(), std::back_inserter(pages),
                 [gatewayMode](const OptionPage& page) { return gatewayMode ? page.inGateway : page.outsideGateway; });
    return pages;
}

const OptionPage* FindOptionPage(int id) {
    const auto found =
        std::find_if(kPages.begin(), kPages.end(), [id](const OptionPage& page) { return page.id == id; });
    // The pointer leads into the static table, so it stays valid and must not be deleted.
    return found == kPages.end() ? nullptr : &*found;
}

}  // namespace NAdvOpt
