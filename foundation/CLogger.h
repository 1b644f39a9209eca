#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/CLogDevice.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"

// The process log: formats each message into one line (level mark, local time, optional tag) and hands it to
// every device in the order they were added.
class CLogger {
public:
    CLogger();
    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // Runs `write` with the most recently constructed logger that still exists; nothing when there is none.
    // The logger cannot be destroyed meanwhile.
    template <class Write>
    static void WithDefault(Write&& write);
    static CLogger* Default();

    void AddDevice(std::shared_ptr<CLogDevice> device);
    // `tag` may be null; `text` is the formatted message.
    void WriteLine(int level, const wchar_t* tag, std::wstring_view text);
    // Writes a block of UTF-8 bytes as lines of at most 220 bytes each under one prefix; with `sanitise`, bytes
    // below 32 become spaces. At most `maxLines` lines (0 or less: no limit).
    void WriteData(const wchar_t* tag, int level, std::string_view bytes, bool sanitise, int maxLines);
    // The text of the first cache device, empty when there is none.
    void GetCachedText(std::string& text);

    // The line as the devices receive it; the prefix is left out when it would not fit its limit.
    static std::wstring FormatLine(int level, const wchar_t* tag, std::wstring_view text);
    static std::wstring Prefix(int level, const wchar_t* tag);

private:
    static std::shared_mutex& DefaultMutex();
    static CLogger*& DefaultLogger();

    void Deliver(int level, const std::wstring& line);

    THREAD_MISC::CLock m_lock;
    std::vector<std::shared_ptr<CLogDevice>> m_devices;
};

template <class Write>
void CLogger::WithDefault(Write&& write) {
    std::shared_lock lock(DefaultMutex());
    if (CLogger* logger = DefaultLogger()) {
        write(*logger);
    }
}

namespace log_detail {

// Formats a printf-style message; a format that does not fit its arguments yields the format text itself, so a
// faulty log call never throws.
template <class... Args>
std::wstring Format(const wchar_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        try {
            return fmt::sprintf(std::wstring_view(format), args...);
        } catch (const fmt::format_error&) {
            return format;
        }
    }
}

}  // namespace log_detail

// One line through `logger`; nothing when it is null, like the other entry points, so that an object made without
// a log writes nothing.
template <class... Args>
void Log(CLogger* logger, int level, const wchar_t* format, const Args&... args) {
    if (logger != nullptr) {
        logger->WriteLine(level, nullptr, log_detail::Format(format, args...));
    }
}

template <class... Args>
void LogTag(CLogger* logger, const wchar_t* tag, int level, const wchar_t* format, const Args&... args) {
    if (logger != nullptr) {
        logger->WriteLine(level, tag, log_detail::Format(format, args...));
    }
}

template <class... Args>
void LogGlobal(int level, const wchar_t* format, const Args&... args) {
    CLogger::WithDefault(
        [&](CLogger& logger) { logger.WriteLine(level, nullptr, log_detail::Format(format, args...)); });
}

inline void LogDataGlobal(const wchar_t* tag, int level, std::string_view bytes, bool sanitise, int maxLines) {
    CLogger::WithDefault([&](CLogger& logger) { logger.WriteData(tag, level, bytes, sanitise, maxLines); });
}
