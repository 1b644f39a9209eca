#pragma once

// The levels of a log line. Information is marked i in the line, every other level e. Notices are the remarks and
// lesser failures; timing traces stay out of the cache of recent lines.
inline constexpr int kLogInfo = 0;
inline constexpr int kLogNotice = 1;
inline constexpr int kLogError = 2;
inline constexpr int kLogTiming = 4;
