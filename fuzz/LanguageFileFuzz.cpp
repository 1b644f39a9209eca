// Language files, which translators and users drop into the language folder: listed, loaded as the current
// language, and every text and section they name looked up, with their locale ids.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/CSection.h"
#include "foundation/LanguageFile.h"
#include "fuzz/support/FuzzProcess.h"

namespace {

// Looks up every member of `node` in `section`: strings as texts, objects as sections one level down.
void LookUp(LNG::CSection& section, const Json::Value& node, int depth) {
    if (!node.isObject() || depth > 2) {
        return;
    }
    for (const std::string& name : node.getMemberNames()) {
        section.GetText(name);
        if (const auto nested = section.GetSection(name)) {
            LookUp(*nested, node[name], depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteFile("lng/xx", {data, size});
    LNG::CLanguageMngWin32 languages((fuzz::Root() / "lng").wstring(), nullptr, L"Network");
    languages.EnsureLanguageList();
    for (int index = 0; index < languages.GetLanguageCount(); ++index) {
        languages.GetLanguageName(index);
    }
    std::wstring code = L"xx";
    if (!languages.SetLanguage(code)) {
        return 0;
    }
    languages.IsRightToLeft();
    Json::Value root;
    LNG::ParseLanguageJson(std::string_view(reinterpret_cast<const char*>(data), size), root);
    for (const plat::LCID lcid : LNG::ReadLanguageIds(root)) {
        languages.GetLanguageForLcid(lcid);
    }
    if (!root.isObject()) {
        return 0;
    }
    for (const std::string& name : root.getMemberNames()) {
        if (const auto section = languages.GetSection(name)) {
            LookUp(*section, root[name], 0);
        }
    }
    return 0;
}
