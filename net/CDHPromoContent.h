#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "foundation/SharedBytes.h"
#include "net/INetworkJobCB.h"
#include "net/PromotionParser.h"
#include "platform/ui/Messages.h"

class CClient;
class CDataDownloader;

// The promotion text of the main window's banner, in the user's language: at start the last accepted content
// ("DHPromo.json" in the settings folder) or the built-in one ("TEXTDATA" 468); then the current content is
// downloaded from the promotion address, twice (once by the data downloader, once by the text downloader), each
// arrival posted to the window as `message`, and accepted only when its signature verifies against the built-in
// key ("PUBLIC_KEY" 469). The downloads and their callbacks run on the serial job runner's thread and only keep the
// bytes and post; the text is read and changed on the main window's thread. Made by Create, held by shared pointer.
class CDHPromoContent : public INetworkJobCB, public std::enable_shared_from_this<CDHPromoContent> {
public:
    // Loads the saved text and starts the download of `promoUrl` on the client's serial runner.
    static std::shared_ptr<CDHPromoContent> Create(CClient* client, plat::HWND window, plat::UINT message,
                                                   const std::string& promoUrl);
    CDHPromoContent(CClient* client, plat::HWND window, plat::UINT message);

    std::wstring GetText() const { return m_current.text; }
    bool IsClosable() const { return m_current.closable; }

    // Takes the content received last when it verifies and changes the text or the closable flag, and then keeps
    // its bytes as "DHPromo.json". The current text.
    std::wstring ApplyDownloaded();
    // ApplyDownloaded when something was received, else LoadSaved.
    void Refresh();
    void LoadSaved();

    // The text downloader's end, on the serial runner's thread.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

private:
    void StartDownload(const std::string& promoUrl);
    void OnDataDownloaded(CDataDownloader* downloader, const std::wstring& url);
    void Receive(SharedBytes bytes, std::size_t size);
    // The text and closable flag of `json` for the client's language and mode, when it verifies.
    bool Parse(std::string_view json, PromotionText& result) const;
    std::wstring SavedPath() const;

    CClient* m_client;
    const plat::HWND m_window;
    const plat::UINT m_message;
    mutable std::mutex m_receivedMutex;
    SharedBytes m_received;
    std::size_t m_receivedSize = 0;
    PromotionText m_current;
};
