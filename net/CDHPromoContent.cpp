/*
 * Keeps the banner's promotion text and replaces it only with content whose signature verifies.
 * Create builds the object, whose constructor loads the saved or built-in text, and then queues
 * the first download; the second is queued when the first has ended without an error status. Each
 * arrival goes through Receive, which stores the bytes under m_receivedMutex and posts the window
 * message, after which ApplyDownloaded or Refresh parses them. m_current has no lock, so it must
 * be touched on the window's thread alone.
 */
#include "net/CDHPromoContent.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CAsyncDataDownloader.h"
#include "net/CAsyncTextDownloader.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CRsa.h"
#include "net/CWeakFunctionConsequence.h"
#include "platform/system/Resources.h"
#include "platform/ui/MessageQueue.h"

namespace {

constexpr const wchar_t* kSavedName = L"DHPromo.json";
constexpr plat::WORD kBuiltInId = 468;
constexpr plat::WORD kPublicKeyId = 469;
constexpr int kFirstErrorStatus = 400;

std::string_view ResourceText(std::string_view type, plat::WORD id) {
    const auto bytes = plat::LoadResourceBytes(type, id);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
}

// The key is kept as PEM text: its base64 lines without the armour.
bool LoadPromotionKey(Crypt::CRsa& key) {
    std::string bare;
    std::string_view pem = ResourceText("PUBLIC_KEY", kPublicKeyId);
    while (!pem.empty()) {
        const std::size_t end = pem.find('\n');
        const std::string_view line = pem.substr(0, end);
        if (!line.starts_with("-----")) {
            bare += line;
        }
        // The last line may lack its newline: `end` is then npos, and removing the whole rest ends
        // the loop.
        pem.remove_prefix(end == std::string_view::npos ? pem.size() : end + 1);
    }
    return key.LoadPublicKey(bare.data(), bare.size());
}

// Handed to ParsePromotion as its check. A key that does not load makes the check fail, so the
// content is refused.
bool VerifySignature(const std::string& signedText, const std::string& signature) {
    Crypt::CRsa key;
    return LoadPromotionKey(key) &&
           key.VerifyData(signedText.data(), signedText.size(), signature.data(), signature.size());
}

}  // namespace

std::shared_ptr<CDHPromoContent> CDHPromoContent::Create(CClient* client, plat::HWND window, plat::UINT message,
                                                         const std::string& promoUrl) {
    const auto content = std::make_shared<CDHPromoContent>(client, window, message);
    // Cannot be done in the constructor: weak_from_this gives an empty pointer until a shared
    // pointer owns the object.
    content->StartDownload(promoUrl);
    return content;
}

CDHPromoContent::CDHPromoContent(CClient* client, plat::HWND window, plat::UINT message)
    : m_client(client), m_window(window), m_message(message) {
    LoadSaved();
}

std::wstring CDHPromoContent::ApplyDownloaded() {
    SharedBytes received;
    std::size_t size = 0;
    {
        // Only the pointer and the size are taken under the lock, so a download that ends
        // meanwhile need not wait for the parsing and the file.
        const std::lock_guard lock(m_receivedMutex);
        received = m_received;
        size = m_receivedSize;
    }
    PromotionText parsed;
    if (!received || size == 0) {
        return m_current.text;
    }
    const std::string_view json(reinterpret_cast<const char*>(received->data()), size);
    // Parsing goes into a local, so refused content leaves m_current alone. The second download
    // normally brings the same text and flag and then does not write the file again.
    if (Parse(json, parsed) && (parsed.text != m_current.text || parsed.closable != m_current.closable)) {
        m_current = parsed;
        WriteWholeFile(SavedPath(), json);
    }
    return m_current.text;
}

void CDHPromoContent::Refresh() {
    bool received = false;
    {
        const std::lock_guard lock(m_receivedMutex);
        received = m_received && m_receivedSize > 0;
    }
    if (received) {
        ApplyDownloaded();
    } else {
        LoadSaved();
    }
}

void CDHPromoContent::LoadSaved() {
    std::string saved;
    PromotionText parsed;
    if (ReadWholeFile(SavedPath(), saved) && Parse(saved, parsed)) {
        m_current = parsed;
    } else if (Parse(ResourceText("TEXTDATA", kBuiltInId), parsed)) {
        m_current = parsed;
    } else {
        // Neither the saved nor the built-in content was accepted: the text is emptied and the
        // closable flag stays as it was.
        m_current.text.clear();
    }
}

void CDHPromoContent::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int) {
    const auto downloader = std::dynamic_pointer_cast<CAsyncTextDownloader>(job);
    // The result code is not looked at: an empty text, or a job of another type, counts as nothing
    // received.
    const std::string text = downloader ? WideToUtf8(downloader->GetText()) : std::string();
    if (!text.empty()) {
        Receive(MakeSharedBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
                text.size());
    }
}

void CDHPromoContent::StartDownload(const std::string& promoUrl) {
    const std::wstring url = Utf8ToWide(promoUrl);
    // The callback holds a weak pointer, so a running download does not keep the object alive and
    // does nothing once it is gone.
    const std::weak_ptr<CDHPromoContent> weak = weak_from_this();
    const auto downloader = std::make_shared<CAsyncDataDownloader>(
        m_client->GetSettings(), m_client->GetLog(), url,
        [weak, url](CDataDownloader* done) {
            if (const auto self = weak.lock()) {
                self->OnDataDownloaded(done, url);
            }
        },
        0);
    m_client->GetSerialDispatcher()->AddJob(downloader);
}

void CDHPromoContent::OnDataDownloaded(CDataDownloader* downloader, const std::wstring& url) {
    // An error page is not content: a status of 404 ends here, without storing the body or
    // queueing the second download.
    if (const auto* file = dynamic_cast<CFileDownloader*>(downloader); file && file->GetStatus() >= kFirstErrorStatus) {
        return;
    }
    std::size_t size = 0;
    SharedBytes bytes = downloader->GetBuffer(size);
    Receive(std::move(bytes), size);
    m_client->GetSerialDispatcher()->AddJob(
        std::make_shared<CAsyncTextDownloader>(url, std::make_unique<CWeakFunctionConsequence>(weak_from_this())));
}

void CDHPromoContent::Receive(SharedBytes bytes, std::size_t size) {
    {
        const std::lock_guard lock(m_receivedMutex);
        m_received = std::move(bytes);
        m_receivedSize = size;
    }
    // Posted after the lock is released. An empty arrival still replaces the earlier bytes but
    // posts nothing, and Refresh then falls back to LoadSaved.
    if (size > 0) {
        plat::PostMessage(m_window, m_message, 0, 0);
    }
}

bool CDHPromoContent::Parse(std::string_view json, PromotionText& result) const {
    const auto language = m_client->GetLanguage();
    return net::ParsePromotion(json, language ? language->GetLanguage() : std::wstring(), m_client->IsGatewayMode(),
                               VerifySignature, result);
}

std::wstring CDHPromoContent::SavedPath() const {
    const auto settings = m_client->GetSettings();
    // Without settings the path is the bare file name, relative to the current directory.
    return (settings ? settings->GetSettingsFolder() : std::wstring()) + kSavedName;
}
