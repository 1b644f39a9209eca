#pragma once

#include <memory>
#include <string>

#include "net/CNetworkJobWithCB.h"

// Fetches a text through the system's XML HTTP object in one step, which blocks its thread for the transfer.
// Finishes with 0 when a non-empty text arrived with a status below 400, and with 1 otherwise; an error page is
// not the text asked for.
class CAsyncTextDownloader : public CNetworkJobWithCB {
public:
    CAsyncTextDownloader(const std::wstring& url, std::unique_ptr<IConsequence> callback);

    void Step() override;
    // The text received; empty unless the job finished with 0.
    std::wstring GetText() const { return m_text; }

private:
    std::wstring m_url;
    std::wstring m_text;
};
