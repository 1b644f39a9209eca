#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/BackupHole.h"
#include "net/ServerDiscoverySettings.h"

class CClient;

// Finds other server addresses on public pages when the configured ones fail: a token list between two "#MBMB#"
// markers, turned into entries that the server configuration walks one by one. The search runs at most once per
// locator, on the caller's thread, and blocks it while the pages download. Used by one thread at a time.
class CServerPageLocator {
public:
    // The downloads use the client's settings and log; the business edition fetches each page with "w" appended
    // to its address.
    explicit CServerPageLocator(CClient* client, BackupHole defaultEntry = {},
                                ServerDiscoverySettings settings = net::DefaultServerDiscoverySettings());

    // Searches when that has not succeeded yet; whether the position is at an entry.
    bool HasCurrent();
    // The entry at the position, or the default entry past the end.
    BackupHole GetCurrent() const;
    // Moves to the next entry when at one; whether the position is at an entry now.
    bool Next();
    void Rewind();
    // Unix time in seconds of the locator's creation.
    std::int64_t GetCreationTime() const { return m_creationTime; }

    // The first page, then the second, then the built-in text, until one yields entries; whether entries exist.
    bool Run();
    // Downloads `url` (as data, then as text when that yields nothing) and parses it.
    void FetchPage(const std::wstring& url);
    // Appends the entries of the token list in `text`; whether it gave at least one.
    bool ParseText(std::wstring_view text);

private:
    // The values of one token list.
    struct TokenValues {
        std::vector<std::wstring> logins;
        std::wstring profiles;
        std::wstring trends;
        std::wstring search;
        std::wstring extra;
    };

    static void OnToken(std::wstring_view token, TokenValues& values);
    static std::vector<BackupHole> BuildEntries(const TokenValues& values);
    bool AtEntry() const { return m_position < m_entries.size(); }

    CClient* m_client;
    BackupHole m_defaultEntry;
    std::vector<BackupHole> m_entries;
    // Past the end while it is not below the number of entries.
    std::size_t m_position = SIZE_MAX;
    std::int64_t m_creationTime;
    bool m_parsed = false;
    ServerDiscoverySettings m_settings;
};
