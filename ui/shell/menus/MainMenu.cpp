/*
 * Builds the menu bar's menu from its resource and fits it to the caller's options and the user's
 * language. The mixing modes are appended with finished texts before the language's texts are
 * applied to the whole menu, and the History item is taken out last. Popups are reached by
 * position, so the constants in the header must match the order in the resource.
 */
#include "ui/shell/menus/MainMenu.h"

#include <string>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextTables.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace shell {
namespace {

constexpr plat::WORD kMainMenu = 114;

// A mixing mode's text: the localised one with a mnemonic on its first letter when it has none, else the built-in.
std::wstring MixingText(LNG::CSection* tools, const char* key, const wchar_t* builtIn) {
    // A missing section gives an empty text here, which falls through to the built-in one.
    // Otherwise "Mixture" becomes "&Mixture", while "Mi&xture" stays as it is.
    std::wstring text = tools ? tools->GetText(key) : std::wstring();
    if (text.empty()) {
        return builtIn;
    }
    return text.find(L'&') == std::wstring::npos ? L"&" + text : text;
}

void AddMixingModes(CClient& client, plat::HMENU tools) {
    const auto language = client.GetLanguage();
    const auto menu = language ? language->GetSection("menu") : nullptr;
    const auto section = menu ? menu->GetSection("tools") : nullptr;
    plat::AppendMenu(tools, plat::MF_SEPARATOR, 0, nullptr);
    plat::AppendMenu(tools, plat::MF_STRING, kCommandMixtureMode,
                     MixingText(section.get(), "opt_mixer_on", L"&Mixture mode").c_str());
    plat::AppendMenu(tools, plat::MF_STRING, kCommandSequentialMode,
                     MixingText(section.get(), "opt_mixer_off", L"&Sequental mode").c_str());
}

void RemoveHistory(plat::HMENU view) {
    plat::DeleteMenu(view, kCommandHistory, plat::MF_BYCOMMAND);
    // The count is checked first because GetMenuState answers a missing item with all bits set,
    // which would pass for a separator in an empty popup.
    if (plat::GetMenuItemCount(view) > 0 && (plat::GetMenuState(view, 0, plat::MF_BYPOSITION) & plat::MF_SEPARATOR)) {
        plat::DeleteMenu(view, 0, plat::MF_BYPOSITION);
    }
}

}  // namespace

plat::HMENU LoadMainMenu(CClient& client, const MainMenuOptions& options) {
    const plat::HMENU menu = plat::LoadMenu(kMainMenu);
    if (!menu) {
        return nullptr;
    }
    if (options.polyphony) {
        AddMixingModes(client, plat::GetSubMenu(menu, kToolsMenuPopup));
    }
    const auto language = client.GetLanguage();
    // Without a language or its "menu" section the resource's own texts stay.
    if (const auto section = language ? language->GetSection("menu") : nullptr) {
        language->ApplyMenuTexts(menu, *section, LNG::tables::mainMenu, nullptr);
    }
    if (!options.history) {
        RemoveHistory(plat::GetSubMenu(menu, kViewMenuPopup));
    }
    return menu;
}

}  // namespace shell
