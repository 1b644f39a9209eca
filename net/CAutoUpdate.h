#pragma once

#include <json/value.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "net/CVersion.h"
#include "net/InstallerFile.h"
#include "platform/kernel/Types.h"

class CClient;
class CNetworkJob;
class CUserSettings;

// Asks the service's update endpoint whether a newer version exists, downloads its installer in the background,
// checks the installer's RSA signature against the key built into the program ("PUBLIC_KEY" 300) and tells the
// user through CClient::ShowUpdateNotification. The update state lives in the settings (GetAutoUpdate).
//
// Installers cannot be started on this system: RunInstaller on a verified installer logs so and gives false, and
// the notification reports the update as available and downloaded. At most one worker thread runs a check at a
// time; the other operations are called on the user-interface thread. StopThread never ends a thread by force: the
// download in progress is cancelled, the worker leaves at its next step and is joined.
class CAutoUpdate {
public:
    // The own version is the program's; tests give another.
    explicit CAutoUpdate(CClient* client, CVersion ownVersion = ProgramVersion());
    ~CAutoUpdate();
    CAutoUpdate(const CAutoUpdate&) = delete;
    CAutoUpdate& operator=(const CAutoUpdate&) = delete;

    // Starts a check on a worker thread unless one runs: true when one runs or was started.
    bool StartDownloadThread();
    // The worker exists and has not ended; an ended worker is forgotten.
    bool IsThreadRunning();
    void StopThread();
    void Stop() { StopThread(); }

    // A complete installer of a newer version, correctly signed, is on disk.
    bool VerifyInstaller();
    // Notify-only mode ("AutoUpdateMode" 1) and no verified installer on disk.
    bool NeedsDownload();
    // Gives whether the installer was started: never here. Without a verified installer, a request in notify-only
    // mode forces the download and starts a new check.
    bool RunInstaller(bool onRequest);
    // "skip" becomes the offered "version".
    void SkipOfferedVersion();
    bool IsDownloadForced() const { return m_forcedDownload; }

    // The program's version text parsed.
    static CVersion ProgramVersion();

private:
    static plat::DWORD ThreadProc(void* self);
    void CheckAndDownload();
    // The update reply, when it is an acceptable offer of a newer version; null otherwise.
    Json::Value FetchOffer(const std::string& updateUrl);
    void StoreOffer(const Json::Value& offer);
    bool DownloadInstaller(const std::string& url);
    // Steps `job` until it is done, pausing 20 ms between steps; false when the check was stopped.
    bool RunDownload(const std::shared_ptr<CNetworkJob>& job);
    bool IsStopping() const { return m_stopping; }
    void ShowNotification();
    // The installer, when the update state names a complete, newer, correctly signed one: its open copy.
    net::OpenFile OpenVerifiedInstaller();

    std::shared_ptr<CUserSettings> Settings() const;
    std::filesystem::path InstallerPath() const;

    CClient* m_client;
    const CVersion m_ownVersion;
    std::mutex m_threadMutex;
    plat::HANDLE m_thread = nullptr;
    // Set while a stop is under way; the event wakes the worker from its pause between steps.
    std::atomic<bool> m_stopping{false};
    plat::HANDLE m_stopEvent;
    std::atomic<bool> m_forcedDownload{false};
    // The download in progress, which a stop cancels.
    std::mutex m_downloadMutex;
    std::shared_ptr<CNetworkJob> m_download;
};
