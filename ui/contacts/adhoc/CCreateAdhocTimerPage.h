#pragma once

#include <memory>
#include <vector>

#include "ui/contacts/adhoc/JobReports.h"
#include "ui/kit/wizards/CPropPage.h"
#include "ui/kit/wizards/WaitingPage.h"

class CClient;
class IConsequence;

namespace kit {
class ResultRelay;
class UiThread;
}  // namespace kit

namespace WIZARDS {

class CCreateAdhocResultPage;

// The ad-hoc wizard's waiting page, current while the posted jobs run: Next and Cancel are shown but disabled, a
// cancel is refused, and an animation turns at its centre. The jobs' completions hand their codes to it through the
// UI-thread dispatcher, weakly (dropped once the wizard has ended), and once all have reported it moves the wizard
// to the success page or to the failure page with the text of the first refusal. Used on the UI thread.
class CCreateAdhocTimerPage
    : public WaitingPage<CPropPage<465, CCreateAdhocTimerPage>, plat::PSWIZB_NEXT | plat::PSWIZB_CANCEL> {
public:
    static constexpr plat::WORD kAnimationPng = 391;
    enum Page { kFailurePage = 2, kSuccessPage = 3 };

    CCreateAdhocTimerPage(CClient& client, CCreateAdhocResultPage& failure);
    ~CCreateAdhocTimerPage() override;

    // The dispatcher that carries the completions back; null drops every completion still to come.
    void SetDispatcher(kit::UiThread* dispatcher);
    // The completions of `count` jobs about to be posted, in posting order; empty without a dispatcher. Those of an
    // earlier step are dropped.
    std::vector<std::unique_ptr<IConsequence>> Expect(int count);
    // The step's end: the success page for 0, else the failure page with the code's text (the text of 1 for a code
    // that has none).
    void ShowResult(int code);

private:
    void CloseRelays();
    void OnReport(int job, int code);

    CClient& m_client;
    CCreateAdhocResultPage& m_failure;
    kit::UiThread* m_dispatcher = nullptr;
    std::vector<std::shared_ptr<kit::ResultRelay>> m_relays;
    JobReports m_reports;
};

}  // namespace WIZARDS
