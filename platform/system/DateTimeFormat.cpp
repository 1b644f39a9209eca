/*
 * Turns UTC file times into local calendar parts and formats these as the user's locale
 * prescribes. FormatLocalDateTime joins the steps: conversion to local time, then the date text
 * and the time text, each made with a locale object of its own that lives for that one call.
 */
#include "platform/system/DateTimeFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>
#include <string_view>

#include "foundation/vocabulary/TextConvert.h"

namespace plat {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;

// The user's time locale, freed when the text is made.
class UserTimeLocale {
public:
    // The empty name takes the locale from the environment; if that one cannot be loaded, the C
    // locale serves instead.
    UserTimeLocale() : m_locale(newlocale(LC_TIME_MASK, "", nullptr)) {
        if (m_locale == nullptr) {
            m_locale = newlocale(LC_TIME_MASK, "C", nullptr);
        }
    }
    ~UserTimeLocale() {
        if (m_locale != nullptr) {
            freelocale(m_locale);
        }
    }
    UserTimeLocale(const UserTimeLocale&) = delete;
    UserTimeLocale& operator=(const UserTimeLocale&) = delete;

    locale_t Get() const { return m_locale; }

private:
    locale_t m_locale;
};

// The C structure counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
std::tm ToTm(const SYSTEMTIME& time) {
    std::tm parts{};
    parts.tm_year = time.wYear - 1900;
    parts.tm_mon = time.wMonth - 1;
    parts.tm_mday = time.wDay;
    parts.tm_hour = time.wHour;
    parts.tm_min = time.wMinute;
    parts.tm_sec = time.wSecond;
    parts.tm_wday = time.wDayOfWeek;
    return parts;
}

// The texts are as long as the original interface's 64-character buffers allow.
std::wstring Format(const SYSTEMTIME& time, const char* format, locale_t locale) {
    char text[64];
    const std::tm parts = ToTm(time);
    // The result is 0 when the text and its terminator exceed 64 bytes, which gives an empty
    // string.
    const std::size_t length = strftime_l(text, sizeof text, format, &parts, locale);
    return Utf8ToWide(std::string_view(text, length));
}

}  // namespace

bool FileTimeToLocalSystemTime(const FILETIME& fileTime, SYSTEMTIME* localTime) {
    const auto seconds = static_cast<std::time_t>(fileTime.value / kTicksPerSecond) -
                         static_cast<std::time_t>(kUnixEpochFileTime / kTicksPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return false;
    }
    // West of Greenwich the offset is negative and wraps as an unsigned number, yet the addition
    // wraps back: at UTC-5, -18000 seconds end up taking 180000000000 ticks off. Shifting the file
    // time itself keeps the fraction of a second.
    const std::uint64_t offset = static_cast<std::uint64_t>(local.tm_gmtoff) * kTicksPerSecond;
    const FILETIME shifted{fileTime.value + offset};
    return FileTimeToSystemTime(&shifted, localTime);
}

std::wstring GetShortDateText(const SYSTEMTIME& time) {
    const UserTimeLocale locale;
    if (locale.Get() == nullptr) {
        return {};
    }
    // The format text belongs to the locale, so the locale must outlive the formatting.
    return Format(time, nl_langinfo_l(D_FMT, locale.Get()), locale.Get());
}

std::wstring GetTimeTextWithoutSeconds(const SYSTEMTIME& time) {
    const UserTimeLocale locale;
    if (locale.Get() == nullptr) {
        return {};
    }
    const std::string_view timeFormat = nl_langinfo_l(T_FMT, locale.Get());
    // Any of these three conversions marks a 12-hour clock; a form such as "%H:%M:%S" has none and
    // gives "%H:%M".
    const bool twelveHours = timeFormat.find("%r") != std::string_view::npos ||
                             timeFormat.find("%I") != std::string_view::npos ||
                             timeFormat.find("%l") != std::string_view::npos;
    return Format(time, twelveHours ? "%I:%M %p" : "%H:%M", locale.Get());
}

std::wstring GetTimeText(const SYSTEMTIME& time) {
    const UserTimeLocale locale;
    if (locale.Get() == nullptr) {
        return {};
    }
    return Format(time, nl_langinfo_l(T_FMT, locale.Get()), locale.Get());
}

std::wstring FormatLocalDateTime(const FILETIME& fileTime, std::wstring_view separator, bool withSeconds) {
    SYSTEMTIME local;
    if (!FileTimeToLocalSystemTime(fileTime, &local)) {
        return {};
    }
    const std::wstring date = GetShortDateText(local);
    const std::wstring time = withSeconds ? GetTimeText(local) : GetTimeTextWithoutSeconds(local);
    // Half a result is dropped, so the separator never stands beside a missing part.
    if (date.empty() || time.empty()) {
        return {};
    }
    return date + std::wstring(separator) + time;
}

}  // namespace plat
