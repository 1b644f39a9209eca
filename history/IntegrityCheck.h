#pragma once

#include <string>

namespace Kompex {
class SQLiteDatabase;
}

namespace history {

// What "PRAGMA INTEGRITY_CHECK(1)" said of a database.
struct IntegrityReport {
    // False when the check itself failed; `code` and `error` are then the wrapper's.
    bool ran = false;
    // The text of its rows, joined by line feeds: "ok" for a sound file.
    std::string text;
    int code = 0;
    std::string error;

    bool IsSound() const { return ran && text == "ok"; }
};

// Runs the check; logs nothing.
IntegrityReport CheckIntegrity(Kompex::SQLiteDatabase& database);

}  // namespace history
