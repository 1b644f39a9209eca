/*
 * Does a whole fetch within one Step call, so the job is done when that call returns, whatever the
 * outcome.
 */
#include "net/CAsyncTextDownloader.h"

#include "foundation/vocabulary/TextConvert.h"
#include "platform/inet/XmlHttpRequest.h"

namespace {

constexpr int kFailed = 1;
constexpr int kFirstErrorStatus = 400;

}  // namespace

CAsyncTextDownloader::CAsyncTextDownloader(const std::wstring& url, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)), m_url(url) {}

void CAsyncTextDownloader::Step() {
    if (IsDone()) {
        return;
    }
    const auto request = plat::CreateXmlHttpRequest("Msxml2.XMLHTTP");
    // The tests run in order and stop at the first that fails. The false makes the request
    // synchronous: Send returns with the reply, so status and text can be read at once.
    if (!request || !request->Open("GET", WideToUtf8(m_url), false) || !request->Send() ||
        request->GetStatus() >= kFirstErrorStatus || request->GetResponseText().empty()) {
        Finish(kFailed);
        return;
    }
    m_text = Utf8ToWide(request->GetResponseText());
    FinishOk();
}
