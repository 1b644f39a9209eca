/*
 * Waits for a set of posted jobs and turns their codes into the wizard's next page. Expect makes
 * one relay and one completion per job; each code comes back through OnReport into m_reports, and
 * once that yields a result ShowResult switches the page.
 */
#include "ui/contacts/adhoc/CCreateAdhocTimerPage.h"

#include "client/CClient.h"
#include "net/IConsequence.h"
#include "ui/contacts/adhoc/CCreateAdhocResultPage.h"
#include "ui/kit/thread/ResultRelay.h"

namespace WIZARDS {
namespace {

constexpr int kUnknownFailure = 1;

}  // namespace

CCreateAdhocTimerPage::CCreateAdhocTimerPage(CClient& client, CCreateAdhocResultPage& failure)
    : WaitingPage(L"Please wait", L"Applying the changes"), m_client(client), m_failure(failure) {
    SetStrip(kAnimationPng);
}

// The relays' handlers capture this page, so they are closed before it goes.
CCreateAdhocTimerPage::~CCreateAdhocTimerPage() {
    CloseRelays();
}

void CCreateAdhocTimerPage::SetDispatcher(kit::UiThread* dispatcher) {
    CloseRelays();
    m_dispatcher = dispatcher;
}

std::vector<std::unique_ptr<IConsequence>> CCreateAdhocTimerPage::Expect(int count) {
    // Closed before the new count is set, so a late report from an earlier step cannot be counted
    // in this one.
    CloseRelays();
    m_reports.Expect(count);
    std::vector<std::unique_ptr<IConsequence>> completions;
    if (!m_dispatcher) {
        return completions;
    }
    for (int job = 0; job < count; ++job) {
        // The handler captures the job's index, which tells m_reports which job a code belongs to
        // whatever order they finish in.
        m_relays.push_back(
            std::make_shared<kit::ResultRelay>(*m_dispatcher, m_hWnd, [this, job](int code) { OnReport(job, code); }));
        completions.push_back(m_relays.back()->MakeConsequence());
    }
    return completions;
}

void CCreateAdhocTimerPage::CloseRelays() {
    for (const auto& relay : m_relays) {
        relay->Close();
    }
    m_relays.clear();
}

void CCreateAdhocTimerPage::OnReport(int job, int code) {
    // An empty answer means the step is not settled yet, and the page keeps waiting.
    if (const auto result = m_reports.Take(job, code)) {
        ShowResult(*result);
    }
}

void CCreateAdhocTimerPage::ShowResult(int code) {
    CloseRelays();
    if (code == 0) {
        GetFrame()->SetCurrentPage(kSuccessPage);
        return;
    }
    std::wstring text = m_client.GetErrorText(code);
    if (text.empty()) {
        text = m_client.GetErrorText(kUnknownFailure);
    }
    // The text is set before the failure page becomes current.
    m_failure.SetMessage(std::move(text));
    GetFrame()->SetCurrentPage(kFailurePage);
}

}  // namespace WIZARDS
