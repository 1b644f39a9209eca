#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace bench {

// The large history of the history benchmarks: 1 000 000 texts of 1 000 contacts in turn ("contact0" onwards, so
// 1 000 each), one second apart, in the file "bench_db" of user "bench".
constexpr int kLargeItems = 1000000;
constexpr int kContacts = 1000;
constexpr char kDatabase[] = "bench_db";
constexpr int kFileFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

// A new folder for the benchmark's files on a memory file system where there is one, removed at the end.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::filesystem::path Path(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

BenchFolder& Folder();
// Logs a statement that fails.
void Exec(sqlite3* connection, const char* sql);
std::string ContactKey(int contact);
// The folder of the large file, written as a store wrote it and opened before (no Storage table left), made once.
std::filesystem::path LargeFolder();

}  // namespace bench
