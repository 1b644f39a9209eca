/*
 * Reads loosely typed JSON into plain values and writes small pieces of JSON text. MemberOf yields
 * a null value for whatever is absent, and the readers treat that like any wrong type, so the
 * calls can be nested without checks in between.
 */
#include "contacts/JsonValues.h"

#include <json/writer.h>

#include <cmath>
#include <utility>

#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

const Json::Value& MemberOf(const Json::Value& object, const char* name) {
    // On a const object, operator[] gives the null value for an unknown name, but it does not
    // accept a string or number, hence the test. The reference points into `object` and must not
    // outlive it.
    return object.isObject() ? object[name] : Json::Value::nullSingleton();
}

bool ReadInt32(const Json::Value& value, std::int32_t& number) {
    // isInt alone would accept a real such as 3.0, so the kind is tested first; 2147483648 then
    // fails for its size.
    if (!foundation::IsJsonInteger(value) || !value.isInt()) {
        return false;
    }
    number = value.asInt();
    return true;
}

bool ReadTruncatedInt64(const Json::Value& value, std::int64_t& number) {
    // -2^63 and 2^63, both exact as doubles.
    constexpr double kLowest = -9223372036854775808.0;
    // The bound itself is excluded: the highest 64-bit integer, 2^63 - 1, has no exact double and
    // rounds up to this value.
    constexpr double kBeyondHighest = 9223372036854775808.0;
    if (foundation::IsJsonInteger(value)) {
        // An unsigned integer above 2^63 - 1 is still an integer, but does not fit.
        if (!value.isInt64()) {
            return false;
        }
        number = value.asInt64();
        return true;
    }
    if (value.type() != Json::realValue) {
        return false;
    }
    const double real = value.asDouble();
    // This must come before the cast, which is undefined for NaN and for values out of range. In
    // range, -2.7 becomes -2.
    if (!std::isfinite(real) || real < kLowest || real >= kBeyondHighest) {
        return false;
    }
    number = static_cast<std::int64_t>(real);
    return true;
}

std::wstring WideText(const Json::Value& value) {
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

std::wstring UnescapedWideText(const Json::Value& value) {
    if (!foundation::IsNonEmptyJsonText(value)) {
        return {};
    }
    std::string text = value.asString();
    return Utf8ToWide(UnescapeJsonString(text));
}

std::vector<std::wstring> WideTexts(const Json::Value& array) {
    std::vector<std::wstring> texts;
    if (array.isArray()) {
        for (const Json::Value& element : array) {
            // A text that ends at a leading NUL is as empty as "" once converted.
            if (std::wstring text = WideText(element); !text.empty()) {
                texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

bool IsTrueValue(const Json::Value& value) {
    // The number 1 and the string "True" both count as false.
    return (value.isBool() && value.asBool()) || (value.isString() && value.asString() == "true");
}

std::string JsonArray(const std::vector<std::string>& elements) {
    std::string text = "[";
    for (const std::string& element : elements) {
        // More than the opening bracket means an element came before: "1" and "2" give [1,2], no
        // elements give [].
        if (text.size() > 1) {
            text += ',';
        }
        text += element;
    }
    return text + ']';
}

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string JsonText(std::string text) {
    // The quotes go on after escaping, so that they are not escaped themselves.
    return '"' + EscapeJsonString(text) + '"';
}

}  // namespace BUDDY_
