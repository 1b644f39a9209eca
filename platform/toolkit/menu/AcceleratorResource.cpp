/*
 * Turns a JSON accelerator table, given as text or loaded from the program's resources, into a
 * table handle. The text is parsed and each entry checked and converted to an ACCEL before
 * anything is created, so malformed input leaves no partial table behind. Success ends in
 * CreateAcceleratorTable, which keeps its own copy of the entries.
 */
#include "platform/toolkit/menu/AcceleratorResource.h"

#include <json/json.h>

#include <optional>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"

namespace plat {
namespace {

// A modifier flag of an entry: false when absent; anything but true or false makes the entry malformed.
std::optional<BYTE> FlagOf(const Json::Value& entry, const char* name, BYTE flag) {
    // Looking up a missing member of a const value yields null without adding it, so an absent
    // flag and an explicit null both count as false.
    const Json::Value& value = entry[name];
    if (value.isNull()) {
        return BYTE{0};
    }
    return value.isBool() ? std::optional<BYTE>(value.asBool() ? flag : 0) : std::nullopt;
}

std::optional<ACCEL> EntryOf(const Json::Value& entry) {
    // The object test must come first, since members can only be looked up on an object; the
    // limits of 0xFFFF keep the casts to WORD below from cutting off bits.
    if (!entry.isObject() || !entry["key"].isUInt() || entry["key"].asUInt() > 0xFFFF || !entry["command"].isUInt() ||
        entry["command"].asUInt() > 0xFFFF) {
        return std::nullopt;
    }
    const auto virtKey = FlagOf(entry, "virtkey", FVIRTKEY);
    const auto control = FlagOf(entry, "control", FCONTROL);
    const auto shift = FlagOf(entry, "shift", FSHIFT);
    const auto alt = FlagOf(entry, "alt", FALT);
    if (!virtKey || !control || !shift || !alt) {
        return std::nullopt;
    }
    ACCEL accel;
    // The flags occupy separate bits: "virtkey" and "control" set to true give 0x01 | 0x08 = 0x09.
    accel.fVirt = static_cast<BYTE>(*virtKey | *control | *shift | *alt);
    accel.key = static_cast<WORD>(entry["key"].asUInt());
    accel.cmd = static_cast<WORD>(entry["command"].asUInt());
    return accel;
}

std::optional<std::vector<ACCEL>> EntriesOf(std::string_view json) {
    Json::Value root;
    if (!ParseJson(json, root) || !root.isObject() || !root["entries"].isArray()) {
        return std::nullopt;
    }
    std::vector<ACCEL> entries;
    for (const auto& entry : root["entries"]) {
        const auto accel = EntryOf(entry);
        if (!accel) {
            // One malformed entry rejects the whole table instead of being left out silently.
            return std::nullopt;
        }
        entries.push_back(*accel);
    }
    return entries;
}

}  // namespace

HACCEL ParseAccelerators(std::string_view json) {
    const auto entries = EntriesOf(json);
    // An empty list is caught here so that it reports ERROR_INVALID_DATA, not the
    // ERROR_INVALID_PARAMETER of CreateAcceleratorTable.
    if (!entries || entries->empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateAcceleratorTable(entries->data(), static_cast<int>(entries->size()));
}

HACCEL LoadAccelerators(WORD id) {
    const auto bytes = LoadResourceBytes("ACCELERATOR", id);
    if (!bytes) {
        return nullptr;
    }
    // The view borrows `bytes`, which lives until the return; the finished table no longer refers
    // to it.
    return ParseAccelerators(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace plat
