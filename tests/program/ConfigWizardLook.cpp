/*
 * Runs the configuration wizard inside the test process and notes where its parts stand and how
 * they look in known states. LookOfConfigWizard starts the wizard, has Place measure it, then
 * alternates between an action that brings about a state and a rendering of the part that shows
 * it. It goes on through the pages, measures the animation by comparing two renderings, and ends
 * with Finish. Reads of the windows go through the harness's OnUi, and places are relative to the
 * sheet's window, so they serve for the renderings too.
 */
#include "tests/program/ConfigWizardLook.h"

#include <algorithm>

#include "foundation/CLogger.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RenderedParts.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/wizards/CDownloadConfigSetupPage.h"
#include "ui/dialogs/wizards/CWizardDownloadConfig.h"

namespace test {
namespace {

using Setup = WIZARDS::CDownloadConfigSetupPage;
using Wizard = WIZARDS::CWizardDownloadConfig;

// The places of the parts, with the setup page showing.
void Place(plat::HWND sheet, plat::HWND page, ConfigWizardLook& look) {
    const plat::RECT frame = PlaceWithin(sheet, sheet);
    look.width = frame.right;
    look.height = frame.bottom;
    look.page = PlaceWithin(sheet, page);
    plat::RECT client{};
    plat::GetClientRect(sheet, &client);
    plat::RECT screen{};
    plat::GetWindowRect(sheet, &screen);
    plat::POINT origin{0, 0};
    // The client area's origin on the screen less the window's corner gives the width of the
    // frame's edge and caption. The header runs from there across the client width, down to where
    // the page begins.
    plat::ClientToScreen(sheet, &origin);
    const int left = origin.x - screen.left;
    look.header = {left, origin.y - screen.top, left + client.right, look.page.top};
    look.networkOption = PlaceWithin(sheet, plat::GetDlgItem(page, Setup::kNetworkOption));
    look.networkLabel = PlaceWithin(sheet, plat::GetDlgItem(page, Setup::kNetworkLabel));
    look.back = PlaceWithin(sheet, plat::GetDlgItem(sheet, plat::ID_WIZBACK));
    look.next = PlaceWithin(sheet, plat::GetDlgItem(sheet, plat::ID_WIZNEXT));
    look.finish = PlaceWithin(sheet, plat::GetDlgItem(sheet, plat::ID_WIZFINISH));
}

// The smallest rectangle of `within` holding every pixel in which two renderings of it differ; empty when none does.
plat::RECT Changed(const plat::RECT& within, const std::vector<std::uint32_t>& before,
                   const std::vector<std::uint32_t>& after) {
    const int width = within.right - within.left;
    // Begins inside out, so the first differing pixel sets all four sides, and with no difference
    // left stays right of right, which the last line turns into an empty rectangle.
    plat::RECT changed{within.right, within.bottom, within.left, within.top};
    for (std::size_t at = 0; at < before.size() && at < after.size(); ++at) {
        if (before[at] != after[at]) {
            // Pixels come row by row. With `within` starting at 10, 20 and 100 wide, pixel 205 is
            // column 5 of row 2, so 15, 22; the ends are exclusive and become 16, 23.
            const int x = within.left + static_cast<int>(at % static_cast<std::size_t>(width));
            const int y = within.top + static_cast<int>(at / static_cast<std::size_t>(width));
            changed = {std::min<int>(changed.left, x), std::min<int>(changed.top, y),
                       std::max<int>(changed.right, x + 1), std::max<int>(changed.bottom, y + 1)};
        }
    }
    return changed.left < changed.right ? changed : plat::RECT{};
}

// Where the waiting page's animation turns: what its first ticks change on the page.
plat::RECT AnimationPlace(UiHarness& ui, plat::HWND sheet, const plat::RECT& pageArea) {
    const auto before = ui.OnUi([&] { return RenderedPart(sheet, pageArea); });
    ui.RunFor(WIZARDS::CDownloadConfigTimerPage::kTimerMs);
    const auto after = ui.OnUi([&] { return RenderedPart(sheet, pageArea); });
    return Changed(pageArea, before, after);
}

}  // namespace

ConfigWizardLook LookOfConfigWizard() {
    CLogger log;
    Wizard wizard(&log, nullptr, nullptr, ConfigPlaces{L"/nonexistent/", false});
    UiHarness ui;
    auto result = ui.Start([&] { return wizard.Run(); });
    const plat::HWND sheet = wizard.m_hWnd;
    const plat::HWND page = ui.OnUi([&] { return wizard.GetActivePage(); });
    ConfigWizardLook look;
    // Measured before anything else is done, while the setup page is the active one: the network
    // controls are looked up as its children.
    ui.OnUi([&] { Place(sheet, page, look); });
    ui.Click(page, Setup::kNetworkOption);
    look.labelEnabled = ui.OnUi([&] { return RenderedPart(sheet, look.networkLabel); });
    // The focus moves away before the option is rendered, so that the picture holds no focus mark.
    ui.Focus(page, Setup::kNetworkName);
    look.optionLeft = ui.OnUi([&] { return RenderedPart(sheet, look.networkOption); });
    ui.Type(L"acme");
    look.nextEnabled = ui.OnUi([&] { return RenderedPart(sheet, look.next); });
    // The pages are set directly and in ascending order, so the place of a header in the list is
    // its page's index counted from kSetupPage.
    for (int index = Wizard::kSetupPage; index <= Wizard::kSuccessPage; ++index) {
        ui.OnUi([&] { wizard.SetCurrentPage(index); });
        look.headers.push_back(ui.OnUi([&] { return RenderedPart(sheet, look.header); }));
        // The animation can be caught just while its page is showing, so it is measured here and
        // not after the loop.
        if (index == Wizard::kTimerPage) {
            look.animation = AnimationPlace(ui, sheet, look.page);
        }
    }
    ui.Click(sheet, plat::ID_WIZFINISH);
    // Waits for Run to return. The started lambda refers to the local `wizard`, which must not go
    // away before that.
    result.get();
    return look;
}

}  // namespace test
