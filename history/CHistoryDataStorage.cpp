/*
 * Fetches voice payloads from a ring-shaped file whose leading bytes hold the write offset. Open
 * derives the file name, reads that header and clamps the offset to the limit. Read opens on
 * demand, has the requested range split where the ring wraps, and reads the pieces in order.
 */
#include "history/CHistoryDataStorage.h"

#include <optional>

#include "history/HistoryFolder.h"
#include "history/LegacyPayloadRing.h"

namespace {

constexpr char kFileSuffix[] = "'s HistoryData";

std::optional<std::uint32_t> ReadHeader(LegacyFile& file) {
    std::string header;
    // A file with nothing beyond its header yields no value, just as a failed read does.
    if (file.Size() <= history::kPayloadRingStart || !file.ReadAt(0, history::kPayloadRingStart, header)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < header.size(); ++index) {
        // Little-endian: bytes 0x10, 0x27 and then zeros give 0x2710, or 10000. The unsigned char
        // cast stops bytes from 0x80 up from sign-extending.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[index])) << (8 * index);
    }
    return value;
}

}  // namespace

CHistoryDataStorage::CHistoryDataStorage(const HistoryFolder& folder, std::string dataUserName, std::uint32_t limit)
    : m_folder(folder),
      m_dataUserName(std::move(dataUserName)),
      m_limit(limit),
      m_writeOffset(history::kPayloadRingStart) {}

std::string CHistoryDataStorage::FileName(const std::string& dataUserName) {
    std::string name(dataUserName);
    return name.append(kFileSuffix);
}

std::uint32_t CHistoryDataStorage::Open() {
    std::optional<std::uint32_t> header;
    if (m_folder.IsOpen() && m_file.Open(m_folder.Descriptor(), FileName(m_dataUserName))) {
        header = ReadHeader(m_file);
    }
    m_writeOffset = history::ClampedWriteOffset(header, m_limit);
    return m_writeOffset;
}

bool CHistoryDataStorage::Read(std::string& bytes, std::uint32_t offset, std::uint32_t length) {
    bytes.clear();
    if (!m_file.IsOpen()) {
        Open();
    }
    const auto pieces = history::LocateRingRange(m_limit, m_file.Size(), offset, length);
    // A failure of either piece discards both, so the caller never sees half a payload.
    if (!pieces || !m_file.ReadAt(pieces->start, pieces->firstLength, bytes) ||
        !m_file.ReadAt(history::kPayloadRingStart, pieces->wrapLength, bytes)) {
        bytes.clear();
        return false;
    }
    return true;
}
