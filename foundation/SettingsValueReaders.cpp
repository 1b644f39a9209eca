#include "foundation/SettingsValueReaders.h"

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/JsonRead.h"
#include "foundation/TextConvert.h"

namespace {

std::uint32_t ReadId(const Json::Value& value) {
    return value.isNull() ? 0 : JsonReadUInt(value, 0);
}

std::shared_ptr<IHotKeyData> ReadHidHotKey(const Json::Value& value, std::shared_ptr<IHotKeyData> defaultValue) {
    const std::uint32_t vendor = ReadId(value["HIDVendor"]);
    const std::uint32_t product = ReadId(value["HIDProduct"]);
    const std::uint32_t version = ReadId(value["HIDVersion"]);
    CHotKeyDataHID::Report bytes;
    if (const Json::Value& elements = value["HIDBytes"]; elements.isArray()) {
        for (const Json::Value& element : elements) {
            bytes.push_back(static_cast<std::uint8_t>(JsonReadUInt(element, 0) & 0xFF));
        }
    }
    if ((vendor == 0 && product == 0 && version == 0) || bytes.empty()) {
        return defaultValue;
    }
    return std::make_shared<CHotKeyDataHID>(vendor, product, version, std::move(bytes));
}

}  // namespace

std::shared_ptr<IHotKeyData> ReadHotKeyValue(const Json::Value& value, std::shared_ptr<IHotKeyData> defaultValue) {
    if (value.isObject()) {
        const bool complete = value.isMember("HIDVendor") && value.isMember("HIDProduct") &&
                              value.isMember("HIDVersion") && value.isMember("HIDBytes");
        return complete ? ReadHidHotKey(value, std::move(defaultValue)) : defaultValue;
    }
    if ((IsJsonInteger(value) && value.isUInt()) || IsNonEmptyJsonText(value)) {
        return std::make_shared<CHotKeyDataSimple>(JsonReadUInt(value, 0));
    }
    return defaultValue;
}

void ReadNonEmptyText(const Json::Value& value, std::wstring& text) {
    if (IsNonEmptyJsonText(value)) {
        text = Utf8ToWide(value.asString());
    }
}

void ReadNonEmptyText(const Json::Value& value, std::string& text) {
    if (IsNonEmptyJsonText(value)) {
        text = value.asString();
    }
}

void AddTextElements(const Json::Value& value, std::set<std::wstring>& texts) {
    if (!value.isArray()) {
        return;
    }
    for (const Json::Value& element : value) {
        if (element.isString()) {
            texts.insert(Utf8ToWide(element.asString()));
        }
    }
}
