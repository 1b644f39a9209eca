#include "platform/system/Resources.h"

#include "platform/kernel/Thread.h"
#include "platform/system/CompiledResource.h"

namespace plat {

HRSRC FindResource(WORD id, std::string_view type) {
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
    return std::span<const std::uint8_t>(resource->bytes->data, resource->bytes->size);
}

}  // namespace plat
