#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/inet/CurlTransfer.h"
#include "platform/inet/InternetObject.h"
#include "platform/inet/RequestHeaders.h"

namespace plat::detail {

// What a request asks for, fixed when it is opened.
struct RequestLine {
    std::string url;
    std::string verb = "GET";
    bool http10 = false;
    DWORD flags = 0;
};

// The object behind a request handle. Its calls run one at a time, each on a transfer of its own for every send;
// Cancel, from any thread, aborts the call in progress and every later one.
class InternetRequest : public InternetObject {
public:
    InternetRequest(std::shared_ptr<InternetObject> parent, InternetContext context, RequestLine line);

    // Each gives ERROR_SUCCESS or the error.
    DWORD AddHeaders(std::string_view block, DWORD modifiers);
    DWORD Send(std::string_view headers, std::string_view body);
    DWORD SendEx(std::uint64_t totalLength);
    DWORD Write(const void* buffer, DWORD size, DWORD* written);
    DWORD End();
    DWORD Read(void* buffer, DWORD size, DWORD* read);
    DWORD Query(DWORD infoLevel, std::string* value);

    void Cancel() override;

private:
    // A transfer for the request as it stands now, installed as the current one; null once cancelled.
    std::shared_ptr<CurlTransfer> NewTransfer();
    std::shared_ptr<CurlTransfer> Current() const;

    const RequestLine m_line;
    std::mutex m_callMutex;
    // Guarded by m_callMutex.
    RequestHeaders m_headers;
    // Guarded by m_mutex, so that Cancel can reach it.
    std::shared_ptr<CurlTransfer> m_transfer;
};

}  // namespace plat::detail
