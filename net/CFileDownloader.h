#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/inet/WinInet.h"

class CLogger;
class CUserSettings;

// Opens a GET of a URL with the user's proxy settings and reads its response piece by piece; the base of the data
// downloaders. Used by the thread that steps the download, except AbortTransfer.
class CFileDownloader {
public:
    // Without settings, the browser's proxy is taken over (MakeBrowserProxySettings).
    CFileDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log);
    virtual ~CFileDownloader();
    CFileDownloader(const CFileDownloader&) = delete;
    CFileDownloader& operator=(const CFileDownloader&) = delete;

    // Opens a session and sends the request; whether it was sent.
    bool OpenRequest(const std::wstring& url);
    // Reads and keeps the status, resending once for a proxy's challenge; for 200 and 206 the Content-Length
    // (0 when missing), otherwise 0.
    std::uint64_t QueryStatus();
    bool ResendWithProxyAuth(int status);
    // The last status read; 0 until one was.
    int GetStatus() const { return m_status; }
    bool ReadPiece(void* buffer, plat::DWORD size, plat::DWORD& read);
    // A ranged request from `bytes` on; 0 asks for the whole resource.
    void SetResumeOffset(std::uint64_t bytes) { m_resumeOffset = bytes; }
    void CloseHandles();
    // Whether the resource was refused for being larger than the downloader's limit.
    bool IsTooLarge() const { return m_tooLarge; }

    // From any thread: the call now waiting on the network fails at once, and so does every later one.
    void AbortTransfer();

protected:
    void SetTooLarge() { m_tooLarge = true; }
    CLogger* GetLog() const { return m_log; }

private:
    bool OpenSplitUrl(plat::HINTERNET session, const std::wstring& url, const std::wstring& headers);
    void SetTimeouts(plat::HINTERNET handle);

    CLogger* m_log;
    std::shared_ptr<CUserSettings> m_settings;
    int m_status = 0;
    // Exchanged, since AbortTransfer closes it from another thread.
    std::atomic<plat::HINTERNET> m_session{nullptr};
    plat::HINTERNET m_request = nullptr;
    plat::HINTERNET m_connection = nullptr;
    std::uint64_t m_resumeOffset = 0;
    bool m_tooLarge = false;
    std::atomic<bool> m_aborted{false};
};
