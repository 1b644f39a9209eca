#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

// The promotion JSON of the service: one object with the texts of the normal client ("app") and of the
// radio-gateway mode ("gateway"), each by two-letter language code with "en" as the fallback, options ("orvan",
// whose "close" tells whether the banner may be closed) and "sign", the base64 RSA signature over the MD5 digest
// of the signed text. Outside input: read defensively, every value checked for its type.

struct PromotionText {
    std::wstring text;
    bool closable = true;
};

namespace net {

// The compact JSON writing (no blanks, members sorted by name) of an object holding "app", "gateway" and "orvan"
// of `root`, each only when present and not null, followed by one line feed.
std::string PromotionSignedText(const Json::Value& root);

// The text for `language` (its first two characters; else "en") of the "gateway" or the "app" section, and the
// closable flag, when `json` is a promotion object whose signature `verify` accepts for its signed text. False for
// anything else: text that is not JSON, a missing or mistyped member, a refused signature, no text for the
// language or for "en". `verify` is called with the signed text and the signature.
template <class Verify>
bool ParsePromotion(std::string_view json, std::wstring_view language, bool gatewayMode, Verify&& verify,
                    PromotionText& result);

namespace detail {
// The checks of ParsePromotion before and after the signature: the root object, or null when its members are not
// those of a promotion; the text of the parsed root.
Json::Value PromotionRoot(std::string_view json);
bool PromotionTextOf(const Json::Value& root, std::wstring_view language, bool gatewayMode, PromotionText& result);
}  // namespace detail

template <class Verify>
bool ParsePromotion(std::string_view json, std::wstring_view language, bool gatewayMode, Verify&& verify,
                    PromotionText& result) {
    const Json::Value root = detail::PromotionRoot(json);
    return !root.isNull() && verify(PromotionSignedText(root), root["sign"].asString()) &&
           detail::PromotionTextOf(root, language, gatewayMode, result);
}

}  // namespace net
