#pragma once

#include <memory>
#include <string>
#include <string_view>

// The stored description of a hot-key binding: a key with modifiers or a mouse button (CHotKeyDataSimple), or a
// button of a HID device (CHotKeyDataHID). Held by shared pointer; immutable once made.
class IHotKeyData {
public:
    // The binding as a member of a JSON object named `name`, in the form the settings file keeps.
    virtual std::string WriteJson(std::string_view name) const = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::shared_ptr<IHotKeyData> Clone() const = 0;
    virtual ~IHotKeyData() = default;
};

// Two descriptions are the same binding when they write the same JSON text; two null descriptions are equal too.
bool HotKeyDataEquals(const std::shared_ptr<IHotKeyData>& a, const std::shared_ptr<IHotKeyData>& b);
