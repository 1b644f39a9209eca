/*
 * Reads texts and nested sections out of a language's JSON and fills names into it. Lookups go
 * through FindMember, which treats anything but an object as having no members; ReplaceNameInTexts
 * instead changes the tree in place.
 */
#include "foundation/LanguageText.h"

#include "foundation/vocabulary/TextConvert.h"

namespace LNG {

namespace {

constexpr std::string_view kNamePlaceholder = "%name%";

const Json::Value* FindMember(const Json::Value& object, std::string_view name) {
    // The type check comes first because JsonCpp's find throws on arrays and strings.
    return object.isObject() ? object.find(name.data(), name.data() + name.size()) : nullptr;
}

void ReplaceName(std::string& text, std::string_view name) {
    // The search resumes behind the inserted name, so a name that itself contains "%name%" cannot
    // loop forever.
    for (auto pos = text.find(kNamePlaceholder); pos != std::string::npos;
         pos = text.find(kNamePlaceholder, pos + name.size())) {
        text.replace(pos, kNamePlaceholder.size(), name);
    }
}

}  // namespace

std::optional<std::wstring> FindText(const Json::Value& section, std::string_view key) {
    const Json::Value* member = FindMember(section, key);
    if (!member || !member->isString()) {
        return std::nullopt;
    }
    return UnescapeLanguageText(Utf8ToWide(member->asString()));
}

// The result points into one of the two arguments and is valid only as long as that tree.
const Json::Value* SectionOrRoot(const Json::Value& root, const Json::Value& section, std::string_view name) {
    const Json::Value* member = FindMember(section, name);
    return member && member->isObject() ? member : &root;
}

std::wstring UnescapeLanguageText(std::wstring text) {
    // The index runs from the last character down to 1, so i - 1 exists even for short texts.
    // Three quotes shrink to two at i = 2 and to one at i = 1.
    for (std::size_t i = text.size(); i-- > 1;) {
        if (text[i - 1] == L'"' && text[i] == L'"') {
            text.erase(i, 1);
        } else if (text[i - 1] == L'\\' && text[i] == L'n') {
            text.replace(i - 1, 2, 1, L'\n');
        }
    }
    return text;
}

void ReplaceNameInTexts(Json::Value& value, std::string_view name) {
    if (value.isString()) {
        std::string text = value.asString();
        ReplaceName(text, name);
        value = text;
    } else if (value.isObject() || value.isArray()) {
        for (Json::Value& member : value) {
            ReplaceNameInTexts(member, name);
        }
    }
}

}  // namespace LNG
