#pragma once

#include <cstdio>
#include <filesystem>

#include "foundation/CLogDevice.h"
#include "platform/kernel/Types.h"

// The log file: UTF-16LE lines, flushed one by one so that the file is complete after a crash. A file larger
// than 1 MiB at start is kept as its ".old" generation and a new one begun.
class CLogDevFile : public CLogDevice {
public:
    explicit CLogDevFile(const std::filesystem::path& path);
    ~CLogDevFile() override;
    CLogDevFile(const CLogDevFile&) = delete;
    CLogDevFile& operator=(const CLogDevFile&) = delete;

    void Write(int level, const std::wstring& line) override;

    // Every process that opens the log marks it with this name; only the first writes the banner.
    static constexpr const wchar_t* kMarkerSuffix = L"_LogDevFileSync";

private:
    void WriteText(const std::wstring& text);

    std::FILE* m_file = nullptr;
    plat::HANDLE m_marker = nullptr;
};
