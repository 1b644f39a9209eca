/*
 * Derives the identifier from a single adapter's hardware address, so the order of the caller's
 * list decides which one counts.
 */
#include "foundation/DeviceId.h"

#include <fmt/format.h>

#include "foundation/HexMd5.h"

std::string GetDeviceId(std::span<const AdapterIdentity> adapters) {
    for (const auto& adapter : adapters) {
        if (adapter.addressText.empty() || adapter.addressText == "0.0.0.0" || adapter.hardwareAddress == 0) {
            continue;
        }
        // A hardware address of 255 is hashed as the text "377".
        const std::string octal = fmt::format("{:o}", adapter.hardwareAddress);
        return Md5Hex(octal.data(), octal.size());
    }
    return {};
}
