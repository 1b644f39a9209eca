/*
 * Helpers for the members of an item's JSON: the readers test a value's type before converting it,
 * and the writers leave out empty texts or give a number a form that reads back as a real.
 */
#include "history/ItemJson.h"

#include <charconv>
#include <cmath>

#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace history {

void ReadJsonText(const Json::Value& value, std::string& field) {
    if (value.isString()) {
        field = value.asString();
    }
}

void ReadJsonWideText(const Json::Value& value, std::wstring& field) {
    if (value.isString()) {
        field = Utf8ToWide(value.asString());
    }
}

bool ReadNonEmptyText(const Json::Value& value, std::string& field) {
    if (!foundation::IsNonEmptyJsonText(value)) {
        return false;
    }
    field = value.asString();
    return true;
}

// Wide text ends at a null character, so a text that begins with one is empty too.
bool ReadNonEmptyWideText(const Json::Value& value, std::wstring& field) {
    if (!value.isString()) {
        return false;
    }
    // Converted into a local first, so the field keeps its value when the text turns out empty.
    std::wstring wide = Utf8ToWide(value.asString());
    if (wide.empty()) {
        return false;
    }
    field = std::move(wide);
    return true;
}

bool IsJsonReal(const Json::Value& value) {
    return value.type() == Json::realValue && std::isfinite(value.asDouble());
}

void AddTextUnlessEmpty(foundation::JsonObjectWriter& object, std::string_view name, const std::string& value) {
    if (!value.empty()) {
        object.AddText(name, value);
    }
}

void AddWideTextUnlessEmpty(foundation::JsonObjectWriter& object, std::string_view name, const std::wstring& value) {
    if (!value.empty()) {
        object.AddText(name, WideToUtf8(value));
    }
}

std::string JsonRealText(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion can't run out of room and its error code isn't needed.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // 50 comes out as "50" and becomes "50.0"; 0.5 and 1e+30 already carry a mark and stay as they
    // are.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace history
