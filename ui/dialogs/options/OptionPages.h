#pragma once

#include <span>
#include <vector>

namespace NAdvOpt {

// One page of the options window: its id (the control id of its toolbar button), its frame in the page-icon
// strip, where its title is among the texts, and in which modes it exists.
struct OptionPage {
    int id;
    int frame;
    const char* section;  // the sub-section of "settings"
    const char* key;
    const wchar_t* title;  // the built-in English title
    bool outsideGateway;
    bool inGateway;
};

// Every page, in ascending id, which is the order of the toolbar.
std::span<const OptionPage> AllOptionPages();
// The pages of one mode, in ascending id.
std::vector<OptionPage> OptionPagesFor(bool gatewayMode);
// The page of that id; null for none.
const OptionPage* FindOptionPage(int id);

}  // namespace NAdvOpt
