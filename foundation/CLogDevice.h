#pragma once

#include <string>

// One destination of log lines. Devices are called with their logger's lock held, so they must not log through
// the same logger.
class CLogDevice {
public:
    virtual ~CLogDevice() = default;
    // `line` is one finished line, CR LF included.
    virtual void Write(int level, const std::wstring& line) = 0;
};
