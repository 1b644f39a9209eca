/*
 * Builds keyboard, mouse and HID input records as plain bytes and keeps them in one mutex-guarded
 * table until they are read. A builder returns the bytes, StoreRawInput files them under a fresh
 * number, and that number, cast to HRAWINPUT, is what GetRawInputData looks up. A full read
 * removes the entry, while a size query or a header read leaves it in place.
 */
#include "platform/input/RawInputRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"

namespace plat {
namespace detail {
namespace {

// Records a window never read (it was busy, or gone) are dropped beyond this many.
constexpr std::size_t kMaxStoredRecords = 1024;
constexpr std::size_t kHidBytesOffset = offsetof(RAWINPUT, data) + offsetof(RAWHID, bRawData);

// Numbers are handed out in rising order from 1, so the first handle is not null and the map's
// first entry is the oldest record.
struct Records {
    std::mutex mutex;
    std::map<std::uintptr_t, std::vector<BYTE>> byHandle;
    std::uintptr_t next = 1;
};

Records& Stored() {
    static auto* records = new Records;
    return *records;
}

// Bytes past the fixed structure stay zero here; HidRecord then copies its report over them.
std::vector<BYTE> RecordBytes(const RAWINPUT& input, std::size_t size) {
    std::vector<BYTE> bytes(size, 0);
    std::memcpy(bytes.data(), &input, std::min(size, sizeof(input)));
    return bytes;
}

}  // namespace

std::vector<BYTE> KeyboardRecord(UINT virtualKey, WORD scanCode, bool down) {
    RAWINPUT input;
    input.header.dwType = RIM_TYPEKEYBOARD;
    input.header.dwSize = sizeof(RAWINPUT);
    input.header.hDevice = KeyboardDeviceHandle();
    input.data.keyboard.MakeCode = scanCode;
    input.data.keyboard.VKey = static_cast<WORD>(virtualKey);
    input.data.keyboard.Message = down ? WM_KEYDOWN : WM_KEYUP;
    return RecordBytes(input, sizeof(input));
}

std::vector<BYTE> MouseRecord(WORD buttonFlags) {
    RAWINPUT input;
    input.header.dwType = RIM_TYPEMOUSE;
    input.header.dwSize = sizeof(RAWINPUT);
    input.header.hDevice = MouseDeviceHandle();
    input.data.mouse.usButtonFlags = buttonFlags;
    return RecordBytes(input, sizeof(input));
}

std::vector<BYTE> HidRecord(HANDLE device, std::span<const BYTE> report) {
    // A short report still yields a whole RAWINPUT. With an offset of 32 and a 48-byte RAWINPUT,
    // an 8-byte report gives 48 bytes and a 64-byte report gives 96.
    const std::size_t size = std::max(sizeof(RAWINPUT), kHidBytesOffset + report.size());
    RAWINPUT input;
    input.header.dwType = RIM_TYPEHID;
    input.header.dwSize = static_cast<DWORD>(size);
    input.header.hDevice = device;
    input.data.hid.dwSizeHid = static_cast<DWORD>(report.size());
    input.data.hid.dwCount = 1;
    std::vector<BYTE> bytes = RecordBytes(input, size);
    std::copy(report.begin(), report.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kHidBytesOffset));
    return bytes;
}

HRAWINPUT StoreRawInput(std::vector<BYTE> record) {
    Records& records = Stored();
    std::lock_guard lock(records.mutex);
    // Making room before the insert keeps the table at 1024 entries at most. The dropped record's
    // handle fails with ERROR_INVALID_HANDLE from then on.
    if (records.byHandle.size() >= kMaxStoredRecords) {
        records.byHandle.erase(records.byHandle.begin());
    }
    const std::uintptr_t handle = records.next++;
    records.byHandle.emplace(handle, std::move(record));
    return reinterpret_cast<HRAWINPUT>(handle);
}

HANDLE KeyboardDeviceHandle() {
    return reinterpret_cast<HANDLE>(std::uintptr_t{1});
}

HANDLE MouseDeviceHandle() {
    return reinterpret_cast<HANDLE>(std::uintptr_t{2});
}

}  // namespace detail

UINT GetRawInputData(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize) {
    constexpr UINT kFailed = static_cast<UINT>(-1);
    if (!size || headerSize != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    detail::Records& records = detail::Stored();
    std::lock_guard lock(records.mutex);
    auto it = records.byHandle.find(reinterpret_cast<std::uintptr_t>(input));
    if (it == records.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFailed;
    }
    const UINT needed = command == RID_HEADER ? headerSize : static_cast<UINT>(it->second.size());
    if (!data) {
        *size = needed;
        return 0;
    }
    if (*size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFailed;
    }
    std::memcpy(data, it->second.data(), needed);
    // A header read keeps the record, so a caller can look at dwType first and fetch the whole
    // record with the same handle afterwards.
    if (command == RID_INPUT) {
        records.byHandle.erase(it);
    }
    return needed;
}

}  // namespace plat
