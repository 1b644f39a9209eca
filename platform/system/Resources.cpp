/*
 * Finds resources by type and number, looking through the overrides before the compiled table. A
 * lookup yields a pointer to the table row or into the override's entry, and size and bytes are
 * then read through it without another search. The mutex covers the list of overrides, not the
 * entries it points to, so a pointer obtained from an override dangles once that override ends.
 */
#include "platform/system/Resources.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/system/CompiledResource.h"

namespace plat {

// `resource` points to `type` and `view`, and `view` points into `bytes`. The entry therefore has
// to stay at one address with its strings unchanged, which is why it is held through a pointer.
struct ScopedResourceOverride::Entry {
    std::string type;
    std::string bytes;
    detail::ResourceBytes view;
    detail::CompiledResource resource;
};

namespace {

std::mutex g_overridesMutex;
// The overrides in force, latest last.
std::vector<const ScopedResourceOverride::Entry*> g_overrides;

HRSRC FindOverride(WORD id, std::string_view type) {
    const std::lock_guard lock(g_overridesMutex);
    // Searching from the back makes the latest override win: of two for "LOC" 905 the second is
    // found, and once it ends the first is found again.
    const auto found = std::find_if(g_overrides.rbegin(), g_overrides.rend(),
                                    [&](const auto* entry) { return entry->resource.id == id && entry->type == type; });
    return found == g_overrides.rend() ? nullptr : &(*found)->resource;
}

}  // namespace

ScopedResourceOverride::ScopedResourceOverride(std::string_view type, WORD id, std::string_view bytes)
    : m_entry(std::make_unique<Entry>()) {
    m_entry->type = type;
    // The null after the bytes stays outside the size, as with compiled resources.
    m_entry->bytes.assign(bytes);
    // Taken only after `bytes` is filled, since assigning can move the string's buffer.
    m_entry->view = {reinterpret_cast<const unsigned char*>(m_entry->bytes.c_str()), bytes.size()};
    m_entry->resource = {m_entry->type.c_str(), id, &m_entry->view};
    const std::lock_guard lock(g_overridesMutex);
    // Listed last, so that a lookup never meets a half-filled entry.
    g_overrides.push_back(m_entry.get());
}

ScopedResourceOverride::~ScopedResourceOverride() {
    const std::lock_guard lock(g_overridesMutex);
    // Removal goes by address, so overrides may end in any order. The entry itself is freed after
    // this body, when it is no longer listed.
    std::erase(g_overrides, m_entry.get());
}

HRSRC FindResource(WORD id, std::string_view type) {
    if (const HRSRC overridden = FindOverride(id, type)) {
        return overridden;
    }
    const auto resources = detail::CompiledResources();
    bool typeFound = false;
    for (const detail::CompiledResource& resource : resources) {
        if (resource.type == type) {
            typeFound = true;
            if (resource.id == id) {
                return &resource;
            }
        }
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

DWORD SizeofResource(HRSRC resource) {
    return resource ? static_cast<DWORD>(resource->bytes->size) : 0;
}

const void* LoadResource(HRSRC resource) {
    return resource ? resource->bytes->data : nullptr;
}

std::optional<std::span<const std::uint8_t>> LoadResourceBytes(std::string_view type, WORD id) {
    const HRSRC resource = FindResource(id, type);
    if (!resource) {
        return std::nullopt;
    }
    // The span owns nothing: for an override it is valid only until that scope ends.
    return std::span<const std::uint8_t>(resource->bytes->data, resource->bytes->size);
}

std::vector<WORD> ResourceIds(std::string_view type) {
    std::vector<WORD> ids;
    for (const detail::CompiledResource& resource : detail::CompiledResources()) {
        if (resource.type == type) {
            ids.push_back(static_cast<WORD>(resource.id));
        }
    }
    {
        const std::lock_guard lock(g_overridesMutex);
        for (const auto* entry : g_overrides) {
            if (entry->type == type) {
                ids.push_back(static_cast<WORD>(entry->resource.id));
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    // `std::unique` drops only neighbouring duplicates, hence the sort before it. A compiled 905
    // that is also overridden turns 7, 905, 905 into 7, 905.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace plat
