/*
 * Runs the HTTP calls of one request handle: Send and SendEx each build a fresh CurlTransfer, and
 * Write, End, Read and Query go to the latest one. m_callMutex lets one such call in at a time,
 * while the inherited m_mutex is held only briefly around the transfer pointer and the context.
 * Cancel takes only m_mutex, so it can interrupt a call that is blocked in a transfer.
 */
#include "platform/inet/InternetRequest.h"

#include "platform/inet/TransferSeams.h"
#include "platform/inet/WinInet.h"

namespace plat::detail {
InternetRequest::InternetRequest(std::shared_ptr<InternetObject> parent, InternetContext context, RequestLine line)
    : InternetObject(Kind::Request, std::move(parent), std::move(context)), m_line(std::move(line)) {}

DWORD InternetRequest::AddHeaders(std::string_view block, DWORD modifiers) {
    std::lock_guard lock(m_callMutex);
    return m_headers.Apply(block, modifiers);
}

DWORD InternetRequest::Send(std::string_view headers, std::string_view body) {
    std::lock_guard lock(m_callMutex);
    // Merged first, because NewTransfer copies the header lines into the request; an error here
    // leaves the previous transfer current.
    if (const DWORD error = m_headers.Apply(headers, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
        return error;
    }
    const auto transfer = NewTransfer();
    return transfer ? transfer->Send(std::string(body)) : ERROR_INTERNET_OPERATION_CANCELLED;
}

DWORD InternetRequest::SendEx(std::uint64_t totalLength) {
    std::lock_guard lock(m_callMutex);
    const auto transfer = NewTransfer();
    return transfer ? transfer->BeginUpload(totalLength) : ERROR_INTERNET_OPERATION_CANCELLED;
}

DWORD InternetRequest::Write(const void* buffer, DWORD size, DWORD* written) {
    std::lock_guard lock(m_callMutex);
    *written = 0;
    const auto transfer = Current();
    if (!transfer) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    const DWORD error = transfer->Write(buffer, size);
    if (error == ERROR_SUCCESS) {
        *written = size;
    }
    return error;
}

DWORD InternetRequest::End() {
    std::lock_guard lock(m_callMutex);
    const auto transfer = Current();
    return transfer ? transfer->EndUpload() : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
}

DWORD InternetRequest::Read(void* buffer, DWORD size, DWORD* read) {
    std::lock_guard lock(m_callMutex);
    *read = 0;
    const auto transfer = Current();
    if (!transfer) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    std::size_t count = 0;
    // The count starts at zero and is passed on even with an error, so the caller sees whatever
    // the transfer reported.
    const DWORD error = transfer->Read(buffer, size, &count);
    *read = static_cast<DWORD>(count);
    return error;
}

DWORD InternetRequest::Query(DWORD infoLevel, std::string* value) {
    std::lock_guard lock(m_callMutex);
    const auto transfer = Current();
    // Having a transfer is not enough: status and headers can be asked for only once the final
    // response's headers are in.
    if (!transfer || !transfer->HasResponse()) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    switch (infoLevel) {
        case HTTP_QUERY_STATUS_CODE:
            *value = std::to_string(transfer->Status());
            return ERROR_SUCCESS;
        case HTTP_QUERY_CONTENT_LENGTH:
            return transfer->FindHeader("Content-Length", value) ? ERROR_SUCCESS : ERROR_HTTP_HEADER_NOT_FOUND;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

void InternetRequest::Cancel() {
    // The flag must be set before the transfer is looked up; in the other order, a transfer stored
    // in between would miss both the flag and the abort.
    InternetObject::Cancel();
    if (const auto transfer = Current()) {
        transfer->Abort();
    }
}

std::shared_ptr<CurlTransfer> InternetRequest::NewTransfer() {
    // Taken before m_mutex is locked below, since Context locks the same non-recursive mutex.
    // Options set after this point reach only a later transfer.
    const InternetContext context = Context();
    TransferRequest request;
    request.url = m_line.url;
    request.host = context.host;
    request.verb = m_line.verb;
    request.http10 = m_line.http10;
    request.headers = m_headers.Lines();
    request.agent = context.agent;
    request.proxy = context.proxy;
    // The user name alone decides: a password without one leaves this false, and an empty user
    // name makes it true.
    request.proxyCredentials = context.proxyUser.has_value();
    request.proxyUser = context.proxyUser.value_or("");
    request.proxyPassword = context.proxyPassword.value_or("");
    request.allowHttpToHttps = (m_line.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
    request.timeouts = context.timeouts;
    request.caFile = CurrentCaFile();
    request.routes = CurrentRoutes();
    auto transfer = std::make_shared<CurlTransfer>(std::move(request));
    std::lock_guard lock(m_mutex);
    // Cancel sets its flag before it takes this lock: either the flag is seen here or Cancel finds the transfer.
    if (IsCancelled()) {
        return nullptr;
    }
    m_transfer = transfer;
    return transfer;
}

std::shared_ptr<CurlTransfer> InternetRequest::Current() const {
    // The caller gets its own reference, so the transfer outlives a new Send that replaces
    // m_transfer while Cancel is aborting it.
    std::lock_guard lock(m_mutex);
    return m_transfer;
}

}  // namespace plat::detail
