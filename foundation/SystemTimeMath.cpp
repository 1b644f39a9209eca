/*
 * Moves, compares and parses calendar times by converting them to FILETIME, where plain integer
 * arithmetic suffices. The plus, minus, advance and retreat functions all end in AddToSystemTime,
 * and SystemTimeIsLater rests on CompareSystemTime. The text parsers read digits at fixed
 * positions and leave the calendar check to the conversion. A failed conversion shows up as false,
 * 0 or an unmoved time, depending on the function.
 */
#include "foundation/SystemTimeMath.h"

#include <string>

namespace {

// FILETIME counts in steps of 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10000000;

bool ToFileTime(const plat::SYSTEMTIME& time, plat::FILETIME* out) {
    return plat::SystemTimeToFileTime(&time, out);
}

// The result of AddToSystemTime can be ignored here: when the move fails, it has already put the
// plain copy of `a` into `result`, so callers get the unmoved time.
plat::SYSTEMTIME Moved(const plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
    plat::SYSTEMTIME result;
    AddToSystemTime(&a, &result, hours, minutes, seconds);
    return result;
}

// Gives -1 at the first character that is not a digit, a value no real field can have, so the
// caller's range check rejects it. The caller must make sure that the text reaches `position +
// length`; nothing here checks it.
template <class Text>
int Number(const Text& text, std::size_t position, std::size_t length) {
    int value = 0;
    for (std::size_t i = position; i < position + length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Reads the date and, when `withTime`, the time from their fixed positions.
template <class Text>
bool ReadFixed(const Text& text, bool withTime, plat::FILETIME* fileTime, int minimumYear) {
    const int year = Number(text, 0, 4);
    const int month = Number(text, 5, 2);
    const int day = Number(text, 8, 2);
    const int hour = withTime ? Number(text, 11, 2) : 0;
    const int minute = withTime ? Number(text, 14, 2) : 0;
    const int second = withTime ? Number(text, 17, 2) : 0;
    // Negative numbers have to be stopped before the casts, where -1 would turn into 65535. Day 31
    // of a short month is left to the conversion at the end.
    if (year < minimumYear || month < 0 || month > 12 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    plat::SYSTEMTIME time;
    time.wYear = static_cast<plat::WORD>(year);
    time.wMonth = static_cast<plat::WORD>(month);
    time.wDay = static_cast<plat::WORD>(day);
    time.wHour = static_cast<plat::WORD>(hour);
    time.wMinute = static_cast<plat::WORD>(minute);
    time.wSecond = static_cast<plat::WORD>(second);
    return plat::SystemTimeToFileTime(&time, fileTime);
}

template <class Text>
bool ParseDateTime(const Text& text, plat::FILETIME* fileTime) {
    // The seconds end at index 18, so 19 characters are enough; anything after them is ignored.
    return fileTime && text.size() >= 19 && ReadFixed(text, true, fileTime, 1970);
}

}  // namespace

bool AddToSystemTime(const plat::SYSTEMTIME* source, plat::SYSTEMTIME* destination, std::int32_t hours,
                     std::int32_t minutes, std::int32_t seconds) {
    if (!source || !destination) {
        return false;
    }
    *destination = *source;
    plat::FILETIME fileTime;
    if (!ToFileTime(*source, &fileTime)) {
        return false;
    }
    // Widening the hours first keeps the whole sum in 64 bits. 1 hour and 30 minutes give (60 +
    // 30) * 60 = 5400 seconds, or 54000000000 ticks; negative amounts give a negative delta.
    const std::int64_t delta = ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * kTicksPerSecond;
    fileTime.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(fileTime.value) + delta);
    // Converting into a separate record keeps the plain copy in the destination intact if this
    // step fails. SystemTimeAdvance passes one record as both source and destination and relies on
    // that to leave it unmoved.
    plat::SYSTEMTIME moved;
    if (!plat::FileTimeToSystemTime(&fileTime, &moved)) {
        return false;
    }
    *destination = moved;
    return true;
}

int CompareSystemTime(const plat::SYSTEMTIME* a, const plat::SYSTEMTIME* b) {
    plat::FILETIME fa;
    plat::FILETIME fb;
    if (!a || !b || !ToFileTime(*a, &fa)) {
        return 0;
    }
    if (!ToFileTime(*b, &fb)) {
        return 1;
    }
    return fa.value < fb.value ? 1 : (fa.value > fb.value ? -1 : 0);
}

bool SystemTimeIsLater(const plat::SYSTEMTIME& a, const plat::SYSTEMTIME& b) {
    // The arguments are swapped because a positive result means that the first one is earlier: for
    // a = 11:00 and b = 10:00 the call compares 10:00 with 11:00 and gives 1.
    return CompareSystemTime(&b, &a) > 0;
}

plat::SYSTEMTIME SystemTimePlus(const plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                std::int32_t seconds) {
    return Moved(a, hours, minutes, seconds);
}

plat::SYSTEMTIME foundation::SystemTimeMinus(const plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                             std::int32_t seconds) {
    return Moved(a, -hours, -minutes, -seconds);
}

plat::SYSTEMTIME foundation::SystemTimeAdvance(plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                               std::int32_t seconds) {
    AddToSystemTime(&a, &a, hours, minutes, seconds);
    return a;
}

plat::SYSTEMTIME foundation::SystemTimeRetreat(plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                               std::int32_t seconds) {
    return foundation::SystemTimeAdvance(a, -hours, -minutes, -seconds);
}

std::int64_t SystemTimeDiffSeconds(const plat::SYSTEMTIME& a, const plat::SYSTEMTIME& b) {
    plat::FILETIME fa;
    plat::FILETIME fb;
    if (!ToFileTime(a, &fa) || !ToFileTime(b, &fb)) {
        return 0;
    }
    // Both counts are made signed before subtracting, so an earlier `a` gives a negative result.
    // The division cuts towards zero: 1.9 seconds give 1 and -1.9 give -1.
    return (static_cast<std::int64_t>(fa.value) - static_cast<std::int64_t>(fb.value)) / kTicksPerSecond;
}

bool ParseDateTimeText(std::string_view text, plat::FILETIME* fileTime) {
    return ParseDateTime(text, fileTime);
}

bool ParseDateTimeText(std::wstring_view text, plat::FILETIME* fileTime) {
    return ParseDateTime(text, fileTime);
}

bool ParseDateText(plat::FILETIME* fileTime, std::wstring_view text) {
    if (!fileTime || (text.size() != 10 && text.size() != 19)) {
        return false;
    }
    // The lower year limit of 0 only catches unreadable digits, so dates before 1970 pass here,
    // unlike in ParseDateTimeText, as far as FILETIME can hold them.
    return ReadFixed(text, text.size() == 19, fileTime, 0);
}
