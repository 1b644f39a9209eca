/*
 * Checks a promotion JSON and picks the text to show from it, in the steps that ParsePromotion
 * joins. PromotionRoot checks the form, PromotionSignedText builds the text for the signature
 * check, and PromotionTextOf reads the result. The last one relies on the types that PromotionRoot
 * has checked, so it must come after it.
 */
#include "net/PromotionParser.h"

#include <json/writer.h>

#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Json.h"

namespace {

constexpr const char* kSignedMembers[] = {"app", "gateway", "orvan"};

bool IsObjectOrAbsent(const Json::Value& value) {
    return value.isNull() || value.isObject();
}

}  // namespace

std::string net::PromotionSignedText(const Json::Value& root) {
    Json::Value signedPart(Json::objectValue);
    for (const char* name : kSignedMembers) {
        // A null member is left out like an absent one: the lookups in PromotionRoot add a null
        // "orvan" when the JSON has none, and writing it would change the signed text.
        if (root.isMember(name) && !root[name].isNull()) {
            signedPart[name] = root[name];
        }
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, signedPart) + "\n";
}

Json::Value net::detail::PromotionRoot(std::string_view json) {
    // JSON is UTF-8: an ill-formed byte would be signed as the replacement character the writer puts in its place,
    // so content the service never signed could pass as signed.
    Json::Value root;
    // isObject comes before the lookups because jsoncpp's operator[] with a name fails on other
    // kinds of value, such as arrays.
    if (!foundation::IsWellFormedUtf8(json) || !plat::ParseJson(json, root, nullptr, plat::JsonSyntax::kStrict) ||
        !root.isObject() || !root["app"].isObject() || !root["gateway"].isObject() ||
        !IsObjectOrAbsent(root["orvan"]) || !root["sign"].isString()) {
        return Json::Value();
    }
    return root;
}

bool net::detail::PromotionTextOf(const Json::Value& root, std::wstring_view language, bool gatewayMode,
                                  PromotionText& result) {
    const Json::Value& section = root[gatewayMode ? "gateway" : "app"];
    const std::string code = WideToUtf8(language.substr(0, 2));
    const Json::Value& text = section[code].isString() ? section[code] : section["en"];
    if (!text.isString()) {
        return false;
    }
    result.text = Utf8ToWide(text.asString());
    const Json::Value& options = root["orvan"];
    // options is null when "orvan" was absent, and the banner is then closable.
    result.closable = options.isObject() ? JsonReadBool(options["close"], true) : true;
    return true;
}
