/*
 * Opens the log for appending, after moving an oversized one aside, and writes each line straight
 * through. The constructor settles three things in order: whether this process is the first
 * writer, whether the old content is kept, and what introduces the new session. If the file cannot
 * be opened, later writes do nothing.
 */
#include "foundation/CLogDevFile.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"
#include "platform/system/Files.h"

namespace {

constexpr std::uintmax_t kRotateAbove = 1048576;

std::wstring Banner() {
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    return fmt::sprintf(L"********** Logging started on %4d-%02d-%02d %2d:%02d:%02d.%03d **********\r\n", now.wYear,
                        now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

}  // namespace

CLogDevFile::CLogDevFile(const std::filesystem::path& path) {
    // The mutex is never waited on; its mere existence tells other processes that the log is in
    // use, so the handle stays open until the destructor.
    m_marker = plat::CreateMutex(std::wstring(GetAppShortName()) + kMarkerSuffix);
    // The error code has to be read directly after the creation, before another call can replace
    // it.
    const bool firstWriter = m_marker && plat::GetLastError() != plat::ERROR_ALREADY_EXISTS;

    std::error_code error;
    bool append = std::filesystem::exists(path, error);
    if (append && std::filesystem::file_size(path, error) > kRotateAbove) {
        std::filesystem::path old = path;
        old += ".old";
        // Only one older generation is kept, so the previous one goes before the rename.
        std::filesystem::remove(old, error);
        std::filesystem::rename(path, old, error);
        append = false;
    }
    if (!append) {
        if (std::FILE* created = plat::OpenPrivateFile(path, "wb")) {
            std::fclose(created);
        }
    }
    // Always in append mode, so that the lines of another process writing the same file are never overwritten.
    m_file = plat::OpenPrivateFile(path, "ab");
    if (!m_file || !firstWriter) {
        return;
    }
    // A continued file gets four line ends as a gap; a new one gets the byte order mark, which is
    // valid only at the very start.
    WriteText(append ? L"\r\n\r\n\r\n\r\n" : L"\xFEFF");
    WriteText(Banner());
}

CLogDevFile::~CLogDevFile() {
    if (m_file) {
        std::fclose(m_file);
    }
    if (m_marker) {
        plat::CloseHandle(m_marker);
    }
}

void CLogDevFile::Write(int, const std::wstring& line) {
    if (m_file && !line.empty()) {
        WriteText(line);
    }
}

void CLogDevFile::WriteText(const std::wstring& text) {
    const std::string bytes = foundation::WideToUtf16LeBytes(text);
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    // Flushing hands the bytes to the system, so they outlive a crash of this process.
    std::fflush(m_file);
}
