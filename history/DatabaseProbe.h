#pragma once

#include <filesystem>
#include <string>

class CClient;

namespace history {

// The name of a user's database file in the history folder.
std::string DatabaseFileName(const std::wstring& userName);

// Whether the database file of `userName` in `folder` can be opened now: another process no longer holds it
// locked. Its own connection, opened and closed here, as the store's configuration makes every connection. It may
// read the whole file: call it on a worker. Any thread.
bool IsDatabaseAccessible(CClient* client, const std::filesystem::path& folder, const std::wstring& userName);

}  // namespace history
