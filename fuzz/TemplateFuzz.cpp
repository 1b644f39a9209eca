// A dialog, menu or accelerator template file, read as each. A dialog template taken has a class for every control
// and reads the same a second time; a menu taken is no deeper than a menu can be used, and goes whole when it is
// destroyed; an accelerator table taken can be destroyed once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzProcess.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/menu/AcceleratorResource.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"

namespace {

constexpr int kMaxMenuDepth = 17;

// The depth of `menu`'s deepest submenu, 1 for a menu without any.
int Depth(plat::HMENU menu, const std::string& input) {
    int deepest = 0;
    for (int i = 0; i < plat::GetMenuItemCount(menu); ++i) {
        if (const plat::HMENU submenu = plat::GetSubMenu(menu, i)) {
            const int depth = Depth(submenu, input);
            deepest = depth > deepest ? depth : deepest;
        }
    }
    if (deepest + 1 > kMaxMenuDepth) {
        fuzz::Fail("a menu deeper than a menu can be used was taken", input);
    }
    return deepest + 1;
}

void ReadAsDialog(std::string_view text) {
    const auto dialog = plat::ParseDialogTemplate(text);
    if (!dialog) {
        return;
    }
    for (const plat::DialogItemTemplate& item : dialog->items) {
        if (item.className.empty()) {
            fuzz::Fail("a control without a class was taken", std::string(text));
        }
    }
    const auto again = plat::ParseDialogTemplate(text);
    if (!again || again->items.size() != dialog->items.size() || again->style != dialog->style) {
        fuzz::Fail("the template read otherwise the second time", std::string(text));
    }
}

void ReadAsMenu(std::string_view text) {
    const plat::HMENU menu = plat::ParseMenu(text);
    if (!menu) {
        return;
    }
    const plat::HMENU first = plat::GetMenuItemCount(menu) > 0 ? plat::GetSubMenu(menu, 0) : nullptr;
    Depth(menu, std::string(text));
    if (!plat::DestroyMenu(menu) || plat::IsMenu(menu) || (first && plat::IsMenu(first))) {
        fuzz::Fail("the menu did not go whole", std::string(text));
    }
}

void ReadAsAccelerators(std::string_view text) {
    const plat::HACCEL table = plat::ParseAccelerators(text);
    if (table && (!plat::DestroyAcceleratorTable(table) || plat::DestroyAcceleratorTable(table))) {
        fuzz::Fail("the accelerator table did not go once", std::string(text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAsDialog(text);
    ReadAsMenu(text);
    ReadAsAccelerators(text);
    return 0;
}
