/*
 * Reads single settings values from JSON into hot keys, texts and sets of texts, keeping or
 * clearing the old value when the JSON does not fit. The public functions for wide and UTF-8 text
 * share one template each, which converts only for wide text. For replaced texts, two switches
 * decide what an empty or unsuitable value does.
 */
#include "foundation/SettingsValueReaders.h"

#include <type_traits>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

std::uint32_t ReadId(const Json::Value& value) {
    // An absent member reads as null and gives 0, the number that the caller treats as "not
    // given".
    return value.isNull() ? 0 : JsonReadUInt(value, 0);
}

std::shared_ptr<IHotKeyData> ReadHidHotKey(const Json::Value& value, std::shared_ptr<IHotKeyData> defaultValue) {
    const std::uint32_t vendor = ReadId(value["HIDVendor"]);
    const std::uint32_t product = ReadId(value["HIDProduct"]);
    const std::uint32_t version = ReadId(value["HIDVersion"]);
    CHotKeyDataHID::Report bytes;
    if (const Json::Value& elements = value["HIDBytes"]; elements.isArray()) {
        for (const Json::Value& element : elements) {
            // Only the low eight bits are kept, so 300 becomes 44.
            bytes.push_back(static_cast<std::uint8_t>(JsonReadUInt(element, 0) & 0xFF));
        }
    }
    // One id other than 0 is enough, but at least one byte is required; otherwise the default is
    // returned.
    if ((vendor == 0 && product == 0 && version == 0) || bytes.empty()) {
        return defaultValue;
    }
    return std::make_shared<CHotKeyDataHID>(vendor, product, version, std::move(bytes));
}

// Wide texts are kept in memory converted from the file's UTF-8.
template <class Text>
Text FromUtf8(const std::string& text) {
    // The choice is made at compile time, so each instance holds only the return that fits its
    // type.
    if constexpr (std::is_same_v<Text, std::wstring>) {
        return Utf8ToWide(text);
    } else {
        return text;
    }
}

template <class Text>
void ReplaceText(const Json::Value& value, bool allowEmpty, bool clearOtherwise, Text& text) {
    // An empty string is accepted only with `allowEmpty`. A refused value, whether empty, absent
    // or of another type, leaves `text` alone unless `clearOtherwise` is set.
    if (value.isString() && (allowEmpty || !value.asString().empty())) {
        text = FromUtf8<Text>(value.asString());
    } else if (clearOtherwise) {
        text.clear();
    }
}

template <class Text>
void AddElements(const Json::Value& value, std::set<Text>& texts) {
    if (!value.isArray()) {
        return;
    }
    for (const Json::Value& element : value) {
        if (element.isString()) {
            // Elements join those already in the set, and duplicates collapse; elements that are
            // not strings are skipped.
            texts.insert(FromUtf8<Text>(element.asString()));
        }
    }
}

}  // namespace

// The JSON type picks the kind of hot key: an object describes a HID one, a number or a text a
// simple one. Everything else, including null, gives back the default.
std::shared_ptr<IHotKeyData> ReadHotKeyValue(const Json::Value& value, std::shared_ptr<IHotKeyData> defaultValue) {
    if (value.isObject()) {
        // All four members must be present; an object with three of them gives the default, not a
        // partly filled hot key.
        const bool complete = value.isMember("HIDVendor") && value.isMember("HIDProduct") &&
                              value.isMember("HIDVersion") && value.isMember("HIDBytes");
        return complete ? ReadHidHotKey(value, std::move(defaultValue)) : defaultValue;
    }
    // The isUInt test turns away negative numbers and those above 4294967295, so they give the
    // default.
    if ((foundation::IsJsonInteger(value) && value.isUInt()) || foundation::IsNonEmptyJsonText(value)) {
        return std::make_shared<CHotKeyDataSimple>(JsonReadUInt(value, 0));
    }
    return defaultValue;
}

void foundation::ReadNonEmptyText(const Json::Value& value, std::wstring& text) {
    // With both switches off, an empty or unsuitable value keeps the present text.
    ReplaceText(value, false, false, text);
}

void foundation::ReadNonEmptyText(const Json::Value& value, std::string& text) {
    ReplaceText(value, false, false, text);
}

void foundation::ReadTextOrClear(const Json::Value& value, std::wstring& text) {
    // With both switches on, the old text never survives: a string replaces it, even an empty one,
    // and any other value clears it.
    ReplaceText(value, true, true, text);
}

void foundation::ReadTextOrClear(const Json::Value& value, std::string& text) {
    ReplaceText(value, true, true, text);
}

void foundation::AddTextElements(const Json::Value& value, std::set<std::wstring>& texts) {
    AddElements(value, texts);
}

void foundation::AddTextElements(const Json::Value& value, std::set<std::string>& texts) {
    AddElements(value, texts);
}
