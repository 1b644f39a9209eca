#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "net/CNetworkLocation.h"

struct LoadServerSource;
class CLogger;

// The ordered list of load-server addresses of the configured network: first the login address of the server
// configuration, then those the service handed out at an earlier sign-in, kept in "ls2.config" in the settings
// folder of the network's display name. A request that succeeded through an address moves it to the front, one
// that failed to the back. Every stored entry has its TCP flag set. Shared by the server configuration and every
// requester; callable from any thread. New lists are built outside the lock and swapped in under it.
class CLSManager {
public:
    // Loads the list at once. `log` must outlive the manager.
    CLSManager(std::shared_ptr<const LoadServerSource> source, CLogger* log);
    ~CLSManager();
    CLSManager(const CLSManager&) = delete;
    CLSManager& operator=(const CLSManager&) = delete;

    // The full name of "ls2.config" for the current display name.
    std::wstring GetConfigPath() const;
    // Rebuilds the list from the login address and the file when the configuration path changed since the last
    // load; writes nothing.
    void LoadConfig();
    // Writes the file: the login address and every entry, or "{}" while the list comes from discovery.
    void SaveConfig();

    // The front entry's socket address, "a.b.c.d:port" (0.0.0.0:0 while unresolved); empty for an empty list.
    std::string GetCurrentAddress() const;

    // Replaces the list by `server`, the load server that answered, followed by the list it handed out, and
    // writes the file; `discovered` tells whether the sign-in used a discovered login address.
    void SetDownloaded(const CNetworkLocation& server, const std::vector<CNetworkLocation>& list, bool discovered);
    // Replaces the list by the login address alone and writes the file.
    void ResetToLogin(bool discovered);
    // Moves `address` to the front after a success, to the back after a failure (adding it when missing).
    void OnResult(const CNetworkLocation& address, bool failed);
    // Reloads when the path changed, then appends to `output` every entry that resolves, resolving again those
    // still unresolved; those that do not resolve stay in the list.
    void Snapshot(std::vector<CNetworkLocation>& output);

private:
    // Appends to `list` the saved entries of the file at `path` when it belongs to `login`.
    void AppendSavedList(const std::wstring& path, const std::string& login, std::vector<CNetworkLocation>& list) const;
    // The file's text for `login`; called with the lock held.
    std::string ConfigText(const std::string& login) const;

    mutable THREAD_MISC::CLock m_lock;
    CLogger* m_log;
    std::vector<CNetworkLocation> m_list;
    std::wstring m_configPath;
    std::shared_ptr<const LoadServerSource> m_source;
    bool m_discovered = false;
};
