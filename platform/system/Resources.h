#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/Types.h"

// The program's resources: the files resources/<TYPE>/<id>.<ext> of the source tree, compiled into the program
// and found by their type and number as the program names them ("LOC" 905). They stay in memory, unchanged, for
// the life of the process; every thread may read them.

namespace plat {

namespace detail {
struct CompiledResource;
}

using HRSRC = const detail::CompiledResource*;

constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The resource `type` `id` of the program; null when there is none, with the last error telling whether the
// program has no resource of that type (ERROR_RESOURCE_TYPE_NOT_FOUND) or none of that number
// (ERROR_RESOURCE_NAME_NOT_FOUND).
HRSRC FindResource(WORD id, std::string_view type);
// The size in bytes and the first byte of a found resource; 0 and null for a null resource.
DWORD SizeofResource(HRSRC resource);
const void* LoadResource(HRSRC resource);

// The bytes of the resource `type` `id`; nothing, with the last error of FindResource, when it does not exist.
std::optional<std::span<const std::uint8_t>> LoadResourceBytes(std::string_view type, WORD id);

// The numbers of the resources of `type`, the compiled ones and those of the overrides in force, in order.
std::vector<WORD> ResourceIds(std::string_view type);

// For the lifetime of a scope, the resource `type` `id` holds `bytes` (followed by a null, as compiled resources
// are), whether or not the program has one: tests supply the installation data that the sources do not carry,
// such as keys. The latest override of a resource wins. Make and end overrides only while no other thread looks
// resources up in the scope's resource.
class ScopedResourceOverride {
public:
    ScopedResourceOverride(std::string_view type, WORD id, std::string_view bytes);
    ~ScopedResourceOverride();
    ScopedResourceOverride(const ScopedResourceOverride&) = delete;
    ScopedResourceOverride& operator=(const ScopedResourceOverride&) = delete;

    struct Entry;

private:
    std::unique_ptr<Entry> m_entry;
};

}  // namespace plat
