#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Messages.h"

namespace test {

// The configuration wizard as the window system lays it out and paints it, in pixels of its window: a copy made
// headless in the tests' own process at the standard DPI, which a test gives the display too. How the copy paints a
// part in a known state (each page's header, the network name's label once enabled, the option once the focus left it,
// Next once a name allows it) tells when the program's wizard on the display has come to that state.
struct ConfigWizardLook {
    int width = 0;
    int height = 0;
    // The header above the page, where the page's title stands.
    plat::RECT header{};
    plat::RECT page{};
    // Where the waiting page's animation turns.
    plat::RECT animation{};
    plat::RECT networkOption{};
    plat::RECT networkLabel{};
    plat::RECT back{};
    plat::RECT next{};
    plat::RECT finish{};
    std::vector<std::vector<std::uint32_t>> headers;  // by page index
    std::vector<std::uint32_t> labelEnabled;
    // The network's option, picked, once the focus has left it for the name.
    std::vector<std::uint32_t> optionLeft;
    std::vector<std::uint32_t> nextEnabled;
};

ConfigWizardLook LookOfConfigWizard();

}  // namespace test
