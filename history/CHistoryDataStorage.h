#pragma once

#include <cstdint>
#include <string>

#include "history/LegacyFile.h"

class HistoryFolder;

// The legacy payload file "<data user name>'s HistoryData" of a history folder: the voice payloads of every legacy
// voice item in one ring (LegacyPayloadRing.h). Only read, for the one import into the database: it is opened for
// reading alone, never cut to the limit, and its header is never written back. Used by the importing thread.
class CHistoryDataStorage {
public:
    // `folder` outlives the object. `limit` is the ring's end, the size the store was given.
    CHistoryDataStorage(const HistoryFolder& folder, std::string dataUserName, std::uint32_t limit);

    // Opens the file (again) and reads its header: the write offset, kept within the ring.
    std::uint32_t Open();
    bool IsOpen() const { return m_file.IsOpen(); }
    std::uint32_t GetWriteOffset() const { return m_writeOffset; }
    // The `length` bytes of the payload at `offset` into `bytes` (opening the file when needed); false, with
    // `bytes` empty, when any of them lies beyond the file (LocateRingRange).
    bool Read(std::string& bytes, std::uint32_t offset, std::uint32_t length);

    // The file's name after the data user name.
    static std::string FileName(const std::string& dataUserName);

private:
    const HistoryFolder& m_folder;
    const std::string m_dataUserName;
    const std::uint32_t m_limit;
    LegacyFile m_file;
    std::uint32_t m_writeOffset;
};
