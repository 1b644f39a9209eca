#include <json/value.h>

#include <functional>
#include <utility>

#include "app/controller/CClientCore.h"
#include "audio/CAudioEncipher.h"
#include "commands/CAlertMaggot.h"
#include "commands/CGeolocationMaggot.h"
#include "commands/CPostOffice.h"
#include "commands/CTextMaggot.h"
#include "contacts/CBuddyList.h"
#include "contacts/CNotificationMng.h"
#include "foundation/Base64.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/HistoryServices.h"
#include "net/CBindConsequence.h"
#include "net/CNetworkReportProblem.h"
#include "platform/system/Json.h"

// The content the user sends through the postage queue, the media key that enciphers it, the problem report and
// the radio-gateway question.
namespace controller {
namespace {

// Tells the controller that a text or location has left the postage queue, handing it the item itself.
class ContentSentReport final : public IConsequence {
public:
    using Report = std::function<void(const std::shared_ptr<IPostage>& content)>;

    explicit ContentSentReport(Report report) : m_report(std::move(report)) {}
    void Attach(const std::shared_ptr<IPostage>& content) { m_content = content; }
    void Invoke(const std::shared_ptr<CNetworkJob>& /*job*/, int /*code*/) override {
        if (const auto content = m_content.lock()) {
            m_report(content);
        }
    }

private:
    const Report m_report;
    // Weak: the item owns its report.
    std::weak_ptr<IPostage> m_content;
};

// The end of a problem report: one the user sent (the notify flag) that failed after its attempts becomes the
// notice that leads to its saved copy. A cancelled or unfinished job (code 36, at the end) tells nothing.
class ProblemReportEnd final : public IConsequence {
public:
    using Failed = std::function<void(const std::wstring& reportFile)>;

    explicit ProblemReportEnd(Failed failed) : m_failed(std::move(failed)) {}
    void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override {
        const auto* report = dynamic_cast<const CNetworkReportProblem*>(job.get());
        if (code == kReportFailed && report && report->GetNotifyOnFailure()) {
            m_failed(report->GetReportFile());
        }
    }

private:
    static constexpr int kReportFailed = 1;
    const Failed m_failed;
};

// Makes the item with its report and posts it; the office keeps it.
template <typename Maggot, typename... Args>
void PostWithReport(const std::shared_ptr<CPostOffice>& office, ContentSentReport::Report report, Args&&... args) {
    auto owner = std::make_unique<ContentSentReport>(std::move(report));
    ContentSentReport* const attach = owner.get();
    const auto item = std::make_shared<Maggot>(std::move(owner), std::forward<Args>(args)...);
    attach->Attach(item);
    office->Post(item);
}

// The "gateway" member of a cached contact list: exactly "true" as a string, or a boolean.
bool CachedGatewayFlag(const std::string& bytes) {
    Json::Value root;
    if (!plat::ParseJson(bytes, root) || !root.isObject()) {
        return false;
    }
    const Json::Value& gateway = root["gateway"];
    if (gateway.isString()) {
        return gateway.asString() == "true";
    }
    return gateway.isBool() && gateway.asBool();
}

}  // namespace

commands::Services CClientCore::ContentServices() {
    commands::Services services;
    history::WireCommandsHistory(services, [this] { return GetHistoryManager(); });
    return services;
}

std::vector<std::uint8_t> CClientCore::GetMediaKey() const {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.mediaKey;
}

void CClientCore::SendTextMessage(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                  const std::string& extra) {
    if (const auto office = GetPostOffice()) {
        PostWithReport<CTextMaggot>(
            office, [this](const std::shared_ptr<IPostage>& content) { OnTextMessageSent(content); }, item, text, extra,
            GetMediaKey(), ContentServices());
    }
}

void CClientCore::SendLocation(const CLocationRecord& location) {
    if (const auto office = GetPostOffice()) {
        PostWithReport<CGeolocationMaggot>(
            office, [this](const std::shared_ptr<IPostage>& content) { OnLocationSent(content); }, location.item,
            location.latitude, location.longitude, location.accuracy, location.description, std::string(),
            GetMediaKey(), ContentServices());
    }
}

void CClientCore::SendCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                const std::string& extra, bool ask) {
    if (!item) {
        return;
    }
    std::wstring alertText = text;
    bool repeat = item->IsMultiUser();
    int level = 0;
    if (ask && !AskCallAlert(item, alertText, repeat, level)) {
        return;
    }
    const auto office = GetPostOffice();
    if (!office) {
        return;
    }
    auto report = std::make_unique<CBindConsequence>(
        [this, item](const std::shared_ptr<CNetworkJob>& /*job*/, bool success) { OnCallAlertSent(item, success); });
    office->Post(std::make_shared<CAlertMaggot>(std::move(report), item, alertText, level, extra, GetMediaKey(),
                                                ContentServices()));
}

void CClientCore::SetMediaKey(const std::string& key) {
    if (!IsBusinessEdition()) {
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (!Base64DecodeToBuffer(key.data(), key.size(), bytes) || bytes.empty() ||
        !CAudioEncipher(this, bytes).IsValid()) {
        return;
    }
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.mediaKey = std::move(bytes);
}

bool CClientCore::IsGatewayMode() {
    if (IsSignedIn() && m_contacts.buddyList) {
        return m_contacts.buddyList->IsGateway();
    }
    const auto settings = m_settingsGroup.settings;
    if (!settings) {
        return false;
    }
    std::string bytes;
    const std::wstring userName = settings->GetUsername();
    if (!userName.empty() && settings->LoadBuddyListFile(userName, bytes) && CachedGatewayFlag(bytes)) {
        return true;
    }
    return !IsBusinessEdition() && settings->GetGatewayModeEnabled();
}

void CClientCore::SendProblemReport(const std::string& description, bool automatic) {
    std::string log;
    m_logger.GetCachedText(log);
    auto report = std::make_shared<CNetworkReportProblem>(this, description, WideToUtf8(GetSystemInformationText()),
                                                          log, ProblemReportCompletion());
    // The flag is the caller's "notify" choice: true for the user's own report, false for the program's.
    report->SetNotifyOnFailure(automatic);
    PostNetworkJob(report);
}

void CClientCore::ResendProblemReport(const std::wstring& reportFile) {
    auto report = std::make_shared<CNetworkReportProblem>(this, reportFile, ProblemReportCompletion());
    report->SetNotifyOnFailure(true);
    PostNetworkJob(report);
}

// The job ends on the network runner's thread, which the notices and the count are made for.
std::unique_ptr<IConsequence> CClientCore::ProblemReportCompletion() {
    return std::make_unique<ProblemReportEnd>([this](const std::wstring& reportFile) {
        if (m_contacts.notifications) {
            m_contacts.notifications->AddProblemReportAnswer(reportFile);
        }
        UpdateNotificationCount();
    });
}

}  // namespace controller
