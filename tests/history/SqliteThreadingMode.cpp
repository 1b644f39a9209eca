#include "history/sqlite/SqliteSetup.h"

namespace {

// SQLite takes its threading mode only before its first connection. The store sets it when it is made, but the
// tests open connections of their own before any store, so it is set once as the test program starts, as the
// program entry's first store would.
const int kThreadingMode = history::ConfigureSqliteSerializedMode();

}  // namespace
