#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLanguage.h"
#include "foundation/CLock.h"
#include "foundation/TextTables.h"
#include "platform/toolkit/menu/Accelerator.h"
#include "platform/ui/Messages.h"

class CClient;

namespace LNG {

// The language manager of the program. Texts come from the chosen language file of the language folder and,
// where it has none, from the built-in English texts (the resource "LOC" 905). Language files are named by their
// code ("de", "ar", ...). Every operation holds the manager's lock, which is re-entrant: switching the language
// lists, looks up and recurses under it.
class CLanguageMngWin32 : public CLanguage {
public:
    // `languageFolder`: where the language files are (the controller passes the program folder and "Lng/").
    // `networkDisplayName`: the network's name as the server configuration shows it to the user, put in place of
    // "%name%" in the texts of every loaded language. `client` (may be null) receives the log line when the
    // built-in texts cannot be loaded; they are empty then. No language is loaded yet.
    CLanguageMngWin32(std::wstring_view languageFolder, CClient* client, std::wstring networkDisplayName);

    std::wstring GetText(std::string_view key) override;
    // A section of the loaded language over the same section of the built-in texts, or of the built-in texts
    // alone when no language is loaded. A section that a side lacks stands for that side's whole root.
    std::shared_ptr<CSection> GetSection(std::string_view name) override;

    bool EnsureLanguageList() override;
    bool SetLanguage(std::wstring& code) override;
    bool IsRightToLeft() override;
    std::wstring GetLanguage() override;
    std::wstring GetDefaultLanguage() override;
    int GetLanguageCount() override;
    std::wstring GetLanguageCode(int index) override;
    std::wstring GetLanguageName(int index) override;
    std::wstring GetLanguageForLcid(plat::LCID lcid) override;
    std::shared_ptr<CStaticContent> GetStaticContent() override;
    std::wstring MakeText(const wchar_t* text) override;

    // Menu commands and their accelerators, so that menu texts can mark the accelerator's letter.
    using AcceleratorMap = std::map<plat::UINT, plat::ACCEL>;

    // Sets each control of `table` that the dialog has to the section's text for its key, or to the entry's
    // default text where the section has none. Called on the dialog's thread.
    void ApplyDialogTexts(plat::HWND dialog, std::span<const TextEntry> table, CSection& section);
    // Keeps each control's template text, with "%name%" replaced by the network's name, as its entry's default
    // text; the controls themselves keep their texts.
    void ReplaceNameInDialogTexts(plat::HWND dialog, std::span<TextEntry> table);
    // The texts of `table`'s popups and of their items from the nested sections of `section` (the "menu"
    // section), falling back to the template texts with "%name%" replaced.
    void ApplyMenuTexts(plat::HMENU menu, CSection& section, std::span<const MenuTextEntry> table,
                        const AcceleratorMap* accelerators);
    // The items' texts of the popup of one entry.
    void ReplaceNameInMenuTexts(plat::HMENU popup, CSection& section, const MenuTextEntry& entry,
                                const AcceleratorMap* accelerators);

private:
    struct LanguageEntry {
        std::wstring code;
        std::wstring displayName;
        std::vector<plat::LCID> lcids;
    };

    // Loads the file of `code` as the current language; false (nothing loaded) when it is no usable file.
    bool LoadLanguage(const std::wstring& code);
    const LanguageEntry* Entry(int index) const;

    const std::wstring m_folder;
    const std::wstring m_networkDisplayName;
    std::wstring m_code;
    bool m_listBuilt = false;
    std::vector<LanguageEntry> m_languages;
    std::shared_ptr<const Json::Value> m_languageRoot;
    const std::shared_ptr<const Json::Value> m_defaultRoot;
    const std::shared_ptr<CStaticContent> m_staticContent;
    THREAD_MISC::CLock m_lock;
};

}  // namespace LNG
