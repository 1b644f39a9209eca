/*
 * Loads each dialog, menu and accelerator resource the program carries and collects a line of text
 * for each fault found. One helper per resource kind appends to a shared list, so a bad template
 * does not stop the check of the others. Menus and accelerator tables are loaded only to see that
 * they can be, then destroyed again.
 */
#include "platform/toolkit/dialog/TemplateCheck.h"

#include <set>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/menu/AcceleratorResource.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {

constexpr WORD kUnaddressedId = 0xFFFF;

std::string Named(const char* type, WORD id) {
    return std::string(type) + " " + std::to_string(id);
}

void CheckDialog(WORD id, std::vector<std::string>& faults) {
    const auto dialog = LoadDialogTemplate(id);
    if (!dialog) {
        faults.push_back(Named("DIALOG", id) + ": not a dialog template");
        // Without a template there are no controls to look at, so this fault is the only one for
        // the id.
        return;
    }
    std::set<WORD> ids;
    for (const DialogItemTemplate& item : dialog->items) {
        WNDCLASS windowClass;
        // Only the success of the lookup matters; the class data it fills in is not used.
        if (!GetClassInfo(item.className.c_str(), &windowClass)) {
            faults.push_back(Named("DIALOG", id) + ": control " + std::to_string(item.id) + " is of the class \"" +
                             WideToUtf8(item.className) + "\", which is not registered");
        }
        // The id 0xFFFF is tested first and so never enters the set. Ids 5, 0xFFFF, 0xFFFF, 5 give
        // one fault, for the second 5.
        if (item.id != kUnaddressedId && !ids.insert(item.id).second) {
            faults.push_back(Named("DIALOG", id) + ": the id " + std::to_string(item.id) + " is given twice");
        }
    }
}

void CheckMenu(WORD id, std::vector<std::string>& faults) {
    const HMENU menu = LoadMenu(id);
    if (!menu) {
        faults.push_back(Named("MENU", id) + ": not a menu");
        return;
    }
    DestroyMenu(menu);
}

void CheckAccelerators(WORD id, std::vector<std::string>& faults) {
    const HACCEL table = LoadAccelerators(id);
    if (!table) {
        faults.push_back(Named("ACCELERATOR", id) + ": not an accelerator table");
        return;
    }
    DestroyAcceleratorTable(table);
}

}  // namespace

std::vector<std::string> CheckTemplateResources() {
    // Must come before the dialogs are checked, or controls of the system classes would be
    // reported as unregistered.
    RegisterSystemClasses();
    std::vector<std::string> faults;
    for (const WORD id : ResourceIds("DIALOG")) {
        CheckDialog(id, faults);
    }
    for (const WORD id : ResourceIds("MENU")) {
        CheckMenu(id, faults);
    }
    for (const WORD id : ResourceIds("ACCELERATOR")) {
        CheckAccelerators(id, faults);
    }
    return faults;
}

}  // namespace plat
