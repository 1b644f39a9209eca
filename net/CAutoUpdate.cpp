/*
 * Runs the update check on a worker thread: CheckAndDownload asks for an offer, stores it in the
 * settings, downloads the installer and has it verified before the user is told. The settings'
 * update state links these steps: StoreOffer writes version and signature, DownloadInstaller
 * writes the file path, and OpenVerifiedInstaller accepts a file only when all of them fit
 * together. A stop is signalled by a flag, an event and a cancelled download, and the worker is
 * then joined.
 */
#include "net/CAutoUpdate.h"

#include <cctype>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/PathText.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CAsyncDataDownloader.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/CSyncDataDownloader.h"
#include "net/UpdateReply.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Files.h"
#include "platform/system/Resources.h"

namespace {

constexpr plat::DWORD kStepPauseMs = 20;
constexpr std::int32_t kNotifyOnly = 1;
constexpr const wchar_t* kInstallerName = L"OrvanSetup.exe";
constexpr plat::WORD kPublicKeyId = 300;

bool IsHttps(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

// The text member `name` of what may be any JSON value; empty when there is none.
std::string TextMember(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object[name].isString()) {
        return {};
    }
    return object[name].asString();
}

bool LoadUpdateKey(Crypt::CRsa& key) {
    const auto bytes = plat::LoadResourceBytes("PUBLIC_KEY", kPublicKeyId);
    return bytes && key.LoadPublicKey(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace

CAutoUpdate::CAutoUpdate(CClient* client, CVersion ownVersion)
    : m_client(client), m_ownVersion(std::move(ownVersion)), m_stopEvent(plat::CreateEvent(true, false)) {}

CAutoUpdate::~CAutoUpdate() {
    // The worker uses this object and waits on the event, so it must be joined before the event is
    // closed.
    StopThread();
    plat::CloseHandle(m_stopEvent);
}

CVersion CAutoUpdate::ProgramVersion() {
    return CVersion::Parse(GetModuleVersionString(false));
}

bool CAutoUpdate::StartDownloadThread() {
    // IsThreadRunning locks m_threadMutex itself, so it has to be called before the lock below is
    // taken. It also closes the handle of an ended worker, which the assignment would otherwise
    // lose.
    if (IsThreadRunning()) {
        return true;
    }
    const std::lock_guard lock(m_threadMutex);
    m_thread = plat::CreateThread(&CAutoUpdate::ThreadProc, this, 0, nullptr);
    return m_thread != nullptr;
}

bool CAutoUpdate::IsThreadRunning() {
    const std::lock_guard lock(m_threadMutex);
    // A wait of 0 ms only asks: WAIT_TIMEOUT means the worker is still running, and any other
    // result lets the handle go.
    if (m_thread && plat::WaitForSingleObject(m_thread, 0) != plat::WAIT_TIMEOUT) {
        plat::CloseHandle(m_thread);
        m_thread = nullptr;
    }
    return m_thread != nullptr;
}

void CAutoUpdate::StopThread() {
    const std::lock_guard lock(m_threadMutex);
    if (!m_thread) {
        return;
    }
    // The flag comes before the event, so that a worker woken by it sees the stop. A download that
    // is published only after the look at m_download below is still stopped, because RunDownload
    // tests the flag before each step.
    m_stopping = true;
    plat::SetEvent(m_stopEvent);
    {
        const std::lock_guard downloadLock(m_downloadMutex);
        if (m_download) {
            m_download->Cancel();
        }
    }
    // The wait holds m_threadMutex, so nothing that runs on the worker may take that mutex.
    plat::WaitForSingleObject(m_thread, plat::INFINITE);
    plat::CloseHandle(m_thread);
    m_thread = nullptr;
    // Event and flag are cleared only after the worker has ended; a later worker would otherwise
    // stop at once.
    plat::ResetEvent(m_stopEvent);
    m_stopping = false;
}

bool CAutoUpdate::VerifyInstaller() {
    return OpenVerifiedInstaller() != nullptr;
}

bool CAutoUpdate::NeedsDownload() {
    const auto settings = Settings();
    return settings && settings->GetAutoUpdateMode() == kNotifyOnly && !VerifyInstaller();
}

bool CAutoUpdate::RunInstaller(bool onRequest) {
    if (const net::OpenFile installer = OpenVerifiedInstaller()) {
        LogToClient(m_client, kLogNotice, L"The update installer %s is verified; installing it is not supported here",
                    foundation::PathToText(InstallerPath()));
        return false;
    }
    const auto settings = Settings();
    if (onRequest && settings && settings->GetAutoUpdateMode() == kNotifyOnly) {
        // Set before the new worker starts, so that its check goes past the notify-only stop. A
        // check already running is stopped first, as StartDownloadThread would otherwise keep it
        // and start none.
        m_forcedDownload = true;
        StopThread();
        StartDownloadThread();
    }
    return false;
}

void CAutoUpdate::SkipOfferedVersion() {
    if (const auto settings = Settings()) {
        settings->EditAutoUpdate([](Json::Value& state) {
            if (state.isObject()) {
                // FetchOffer refuses versions up to and including this one, so the user is asked
                // again only when a newer one is offered.
                state["skip"] = state["version"];
            }
        });
    }
}

plat::DWORD CAutoUpdate::ThreadProc(void* self) {
    static_cast<CAutoUpdate*>(self)->CheckAndDownload();
    return 0;
}

void CAutoUpdate::CheckAndDownload() {
    const auto settings = Settings();
    const auto servers = m_client ? m_client->GetServers() : nullptr;
    if (!settings || !servers) {
        return;
    }
    // An installer that is already there and verified is announced without asking the service
    // again.
    if (VerifyInstaller()) {
        ShowNotification();
        return;
    }
    if (m_ownVersion.IsEmpty()) {
        return;
    }
    const std::string updateUrl = servers->GetUpdateUrl();
    const Json::Value offer = FetchOffer(updateUrl);
    if (offer.isNull()) {
        return;
    }
    StoreOffer(offer);
    // In notify-only mode the check ends with the news of the offer, unless RunInstaller has
    // forced the download.
    if (!m_forcedDownload && settings->GetAutoUpdateMode() == kNotifyOnly) {
        ShowNotification();
        return;
    }
    // The verification reads the update state again, so it relies on StoreOffer and
    // DownloadInstaller having written to it first.
    if (DownloadInstaller(offer["url"].asString()) && !IsStopping() && VerifyInstaller()) {
        ShowNotification();
    }
}

Json::Value CAutoUpdate::FetchOffer(const std::string& updateUrl) {
    const auto settings = Settings();
    const std::string query =
        updateUrl + "?ver=" + m_ownVersion.Format() + "&lng=" + WideToUtf8(settings->GetLanguage());
    const auto download =
        std::make_shared<CSyncDataDownloader>(settings, m_client->GetLog(), Utf8ToWide(query), nullptr, 0);
    if (!RunDownload(download)) {
        return {};
    }
    std::size_t size = 0;
    const SharedBytes bytes = download->GetBuffer(size);
    // RunDownload says nothing about the transfer's success; an empty buffer shows the failure
    // here and becomes a null reply.
    const Json::Value reply =
        size == 0 ? Json::Value() : net::ParseUpdateReply({reinterpret_cast<const char*>(bytes->data()), size});
    if (reply.isNull()) {
        return {};
    }
    const CVersion offered = CVersion::Parse(reply["version"].asString());
    const CVersion skipped = CVersion::Parse(TextMember(settings->GetAutoUpdate(), "skip"));
    // With own version 1.2 and skipped version 1.4, offers of 1.3 and 1.4 are refused and 1.5 is
    // taken. Without a skipped version, anything above 1.2 is taken.
    if (offered.IsEmpty() || offered <= m_ownVersion || (!skipped.IsEmpty() && offered <= skipped)) {
        return {};
    }
    // An installer offered in answer to a secure query must come securely as well: no downgrade to plain http.
    if (IsHttps(updateUrl) && !IsHttps(reply["url"].asString())) {
        return {};
    }
    return reply;
}

void CAutoUpdate::StoreOffer(const Json::Value& offer) {
    Settings()->EditAutoUpdate([&](Json::Value& state) {
        if (!state.isObject()) {
            state = Json::Value(Json::objectValue);
        }
        for (const char* name : {"signature", "version"}) {
            if (state[name] != offer[name]) {
                // "left" belongs to one particular installer, so it goes when the signature or
                // version changes; the same offer coming again keeps it.
                state.removeMember("left");
                state[name] = offer[name];
            }
        }
        state["note"] = offer["note"];
    });
}

bool CAutoUpdate::DownloadInstaller(const std::string& url) {
    const auto settings = Settings();
    const std::filesystem::path path = InstallerPath();
    // Only the program's own installer is ever deleted, whatever path the settings name.
    if (TextMember(settings->GetAutoUpdate(), "file") == path.string()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    const auto download =
        std::make_shared<CAsyncDataDownloader>(settings, m_client->GetLog(), Utf8ToWide(url), nullptr, 0);
    if (!RunDownload(download)) {
        return false;
    }
    std::size_t size = 0;
    const SharedBytes bytes = download->GetBuffer(size);
    // Failed and empty downloads both stop here, before the state is touched.
    if (size == 0 ||
        !plat::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), size))) {
        return false;
    }
    settings->EditAutoUpdate([&](Json::Value& state) {
        if (!state.isObject()) {
            state = Json::Value(Json::objectValue);
        }
        // OpenVerifiedInstaller compares this text with InstallerPath().string() and refuses a
        // "left" above 0, so both are put right once the file is written.
        state["file"] = path.string();
        state.removeMember("left");
    });
    return true;
}

bool CAutoUpdate::RunDownload(const std::shared_ptr<CNetworkJob>& job) {
    {
        const std::lock_guard lock(m_downloadMutex);
        // Published under the mutex so that StopThread can cancel it from its own thread. The
        // caller keeps its own pointer and reads the buffer after m_download is cleared.
        m_download = job;
    }
    while (!job->IsDone() && !IsStopping()) {
        job->Step();
        if (!job->IsDone()) {
            // The pause ends at once when a stop sets the event; after the last step there is
            // none.
            plat::WaitForSingleObject(m_stopEvent, kStepPauseMs);
        }
    }
    const std::lock_guard lock(m_downloadMutex);
    m_download.reset();
    return !IsStopping();
}

void CAutoUpdate::ShowNotification() {
    m_client->ShowUpdateNotification(Utf8ToWide(TextMember(Settings()->GetAutoUpdate(), "note")));
}

net::OpenFile CAutoUpdate::OpenVerifiedInstaller() {
    const auto settings = Settings();
    if (!settings) {
        return nullptr;
    }
    const Json::Value state = settings->GetAutoUpdate();
    // The state is checked before any key or file is touched. The path must be the program's own
    // installer path, so a state that names another file is refused.
    if (!state.isObject() || !state["file"].isString() || !state["signature"].isString() ||
        JsonReadInt(state["left"], 0) > 0 || state["file"].asString() != InstallerPath().string()) {
        return nullptr;
    }
    Crypt::CRsa key;
    // Installer files carry no version resource here, so the offered version is the one the state names.
    const CVersion offered = CVersion::Parse(TextMember(state, "version"));
    // The offered version must be strictly newer, so an installer left over from an update to the
    // version now running no longer counts.
    if (!LoadUpdateKey(key) || m_ownVersion.IsEmpty() || offered.IsEmpty() || !(m_ownVersion < offered)) {
        return nullptr;
    }
    net::OpenFile installer = net::OpenInstallerFile(InstallerPath());
    Md5Bytes digest{};
    const std::string signature = state["signature"].asString();
    // The digest is taken from the opened installer, and that same handle is returned, so the
    // caller holds what was verified rather than opening the path again.
    if (!installer || !net::DigestOfFile(installer.get(), digest) ||
        !key.Verify(digest.data(), signature.data(), signature.size())) {
        return nullptr;
    }
    return installer;
}

std::shared_ptr<CUserSettings> CAutoUpdate::Settings() const {
    return m_client ? m_client->GetSettings() : nullptr;
}

std::filesystem::path CAutoUpdate::InstallerPath() const {
    const auto settings = Settings();
    // Without settings the folder text is empty, so the path is built from the installer's name
    // alone.
    return foundation::PathFromText(settings ? settings->GetSettingsFolder() : L"") / kInstallerName;
}
