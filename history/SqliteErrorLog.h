#pragma once

#include <string>

#include "foundation/CLogger.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/sqlite/SQLiteException.h"

// The database wrapper's error text as the history log carries it.
inline std::wstring SqliteErrorInfo(const Kompex::SQLiteException& error) {
    return Utf8ToWide(error.GetString());
}

namespace history {

// Logs a failed statement with the tag "HISTORY" at level 2. `format` takes the `leading` values first, then the
// result code (%d) and the error text (%s).
template <class... Leading>
void LogSqliteError(CLogger* logger, const wchar_t* format, const Kompex::SQLiteException& error,
                    const Leading&... leading) {
    LogTag(logger, kLogTagHistory, kLogError, format, leading..., error.GetCode(), SqliteErrorInfo(error));
}

}  // namespace history
