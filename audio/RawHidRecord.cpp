/*
 * Fetches a raw input record from the system and finds the HID reports inside it, checking the
 * claimed lengths against the bytes present.
 */
#include "audio/RawHidRecord.h"

#include <cstddef>
#include <cstring>

#include "platform/input/RawInput.h"

namespace audio {
namespace {

constexpr std::size_t kHidBytesOffset = offsetof(plat::RAWINPUT, data) + offsetof(plat::RAWHID, bRawData);

}  // namespace

std::optional<RawHidRecord> ReadRawHidRecord(std::span<const std::uint8_t> record) {
    if (record.size() < kHidBytesOffset) {
        return std::nullopt;
    }
    plat::RAWINPUT input;
    // Copies just the fixed part, so the fields can be read whatever the alignment of the record.
    std::memcpy(static_cast<void*>(&input), record.data(), kHidBytesOffset);
    // Multiplied in 64 bits, so a large size and count cannot wrap and pass the check; two reports
    // of 9 bytes need 18.
    const std::uint64_t length = std::uint64_t{input.data.hid.dwSizeHid} * input.data.hid.dwCount;
    if (input.header.dwType != plat::RIM_TYPEHID || length > record.size() - kHidBytesOffset) {
        return std::nullopt;
    }
    // The reports are a view into the caller's record, which must outlive them.
    return RawHidRecord{input.header.hDevice, record.subspan(kHidBytesOffset, static_cast<std::size_t>(length))};
}

std::vector<std::uint8_t> TakeRawInputRecord(plat::LPARAM handle) {
    const auto input = reinterpret_cast<plat::HRAWINPUT>(handle);
    plat::UINT size = 0;
    // With no buffer, this call only asks for the size.
    plat::GetRawInputData(input, plat::RID_INPUT, nullptr, &size, sizeof(plat::RAWINPUTHEADER));
    std::vector<std::uint8_t> record(size);
    if (size < sizeof(plat::RAWINPUTHEADER) ||
        plat::GetRawInputData(input, plat::RID_INPUT, record.data(), &size, sizeof(plat::RAWINPUTHEADER)) != size) {
        return {};
    }
    return record;
}

}  // namespace audio
