/*
 * Builds a DialogTemplate from JSON text, given directly or read from a DIALOG resource. The
 * helpers return an empty optional for a malformed value, and ParseDialogTemplate turns one such
 * value into failure of the whole template, so no partly read dialog gets out. Captions and
 * control texts are the lenient case: anything but a string reads as empty text.
 */
#include <json/json.h>

#include <string>
#include <utility>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/dialog/StyleNames.h"

namespace plat {
namespace {

// A missing member reads as null and means no style bits; a negative number or a value of another
// type is malformed, unlike a missing one.
std::optional<DWORD> StyleOf(const Json::Value& value) {
    if (value.isNull()) {
        return 0;
    }
    if (value.isUInt()) {
        return value.asUInt();
    }
    return value.isString() ? ParseStyleNames(value.asString()) : std::nullopt;
}

std::optional<RECT> RectOf(const Json::Value& value) {
    if (!value.isArray() || value.size() != 4) {
        return std::nullopt;
    }
    // The numbers are checked first because asInt throws on a value it cannot convert.
    for (const auto& number : value) {
        if (!number.isInt()) {
            return std::nullopt;
        }
    }
    const LONG x = value[0].asInt();
    const LONG y = value[1].asInt();
    // The JSON gives a position and a size, the RECT wants edges: [7, 7, 50, 14] becomes {7, 7,
    // 57, 21}.
    return RECT{x, y, x + value[2].asInt(), y + value[3].asInt()};
}

std::wstring TextOf(const Json::Value& value) {
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

// Size and face are required; a missing weight means 400 and a missing italic means false.
std::optional<DialogFontTemplate> FontOf(const Json::Value& value) {
    if (!value.isObject() || !value["size"].isUInt() || !value["face"].isString() ||
        !(value["weight"].isNull() || value["weight"].isUInt()) ||
        !(value["italic"].isNull() || value["italic"].isBool())) {
        return std::nullopt;
    }
    DialogFontTemplate font;
    font.pointSize = static_cast<WORD>(value["size"].asUInt());
    font.weight = static_cast<WORD>(value.get("weight", 400).asUInt());
    font.italic = value.get("italic", false).asBool();
    font.face = TextOf(value["face"]);
    return font;
}

std::optional<DialogItemTemplate> ItemOf(const Json::Value& value) {
    // A member of anything but an object would throw.
    if (!value.isObject()) {
        return std::nullopt;
    }
    const auto style = StyleOf(value["style"]);
    const auto exStyle = StyleOf(value["exStyle"]);
    const auto rect = RectOf(value["rect"]);
    // A class name that is empty, or no UTF-8 at all (its bytes do not come back from the wide text), names no
    // class.
    std::wstring className = TextOf(value["class"]);
    // The order matters: a class name that is not empty proves that "class" is a string, so
    // asString cannot throw on an array or object.
    if (className.empty() || WideToUtf8(className) != value["class"].asString() || !value["id"].isUInt() || !style ||
        !exStyle || !rect) {
        return std::nullopt;
    }
    return DialogItemTemplate{
        std::move(className), static_cast<WORD>(value["id"].asUInt()), TextOf(value["text"]), *style, *exStyle, *rect};
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view json) {
    Json::Value root;
    // The root must be an object for the same reason as a control: looking up a member of an array
    // or a number would throw.
    if (!ParseJson(json, root) || !root.isObject()) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    const auto style = StyleOf(root["style"]);
    const auto exStyle = StyleOf(root["exStyle"]);
    const auto rect = RectOf(root["rect"]);
    if (!style || !exStyle || !rect || !(root["controls"].isNull() || root["controls"].isArray())) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    DialogTemplate result{*style, *exStyle, *rect, TextOf(root["caption"]), std::nullopt, {}};
    // A missing font is allowed, but a null one is a member all the same and is rejected by
    // FontOf.
    if (root.isMember("font")) {
        result.font = FontOf(root["font"]);
        if (!result.font) {
            SetLastError(ERROR_INVALID_DATA);
            return std::nullopt;
        }
        // The font counts only with this style, so the JSON may leave it out of "style".
        result.style |= DS_SETFONT;
    }
    // Missing controls read as null, which iterates as empty and gives a dialog without items.
    for (const auto& control : root["controls"]) {
        auto item = ItemOf(control);
        if (!item) {
            SetLastError(ERROR_INVALID_DATA);
            return std::nullopt;
        }
        result.items.push_back(std::move(*item));
    }
    return result;
}

std::optional<DialogTemplate> LoadDialogTemplate(WORD id) {
    const auto bytes = LoadResourceBytes("DIALOG", id);
    // No error is set here; the code for a missing resource has to come from LoadResourceBytes.
    if (!bytes) {
        return std::nullopt;
    }
    // The view borrows `bytes`, which lives until the parse is done; the template owns its
    // strings.
    return ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace plat
