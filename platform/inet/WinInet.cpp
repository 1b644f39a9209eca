/*
 * Implements the handle-based calls as a thin layer over shared objects registered in one handle
 * table. The opening calls take a copy of the parent's context, adjust it and register a new
 * object under it: session, connection, request, or straight from session to request for
 * InternetOpenUrl. The calls on a request look its handle up, forward to InternetRequest and turn
 * the error code into a bool plus the thread's last error. The certificate file and the routes go
 * to process-wide settings instead.
 */
#include "platform/inet/WinInet.h"

#include <curl/curl.h>

#include <memory>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/inet/InternetHandleTable.h"
#include "platform/inet/InternetRequest.h"
#include "platform/inet/TransferSeams.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

using detail::InternetContext;
using detail::InternetHandleTable;
using detail::InternetObject;
using detail::InternetRequest;

// Success leaves the last error untouched, so it tells something only after a false result.
bool Report(DWORD error) {
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}

HINTERNET Refuse(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// The returned shared pointer keeps the object alive for the whole call, even when another thread
// closes the handle meanwhile.
std::shared_ptr<InternetObject> Lookup(HINTERNET handle) {
    auto object = InternetHandleTable::Instance().Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

// A null result means the last error is already set, either by Lookup or here, so callers just
// return.
std::shared_ptr<InternetObject> LookupKind(HINTERNET handle, InternetObject::Kind kind) {
    auto object = Lookup(handle);
    if (object && object->GetKind() != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return object;
}

// The cast is unchecked and relies on the kind test before it: objects of Kind::Request must be
// created as InternetRequest. A null pointer stays null through the cast.
std::shared_ptr<InternetRequest> LookupRequest(HINTERNET handle) {
    return std::static_pointer_cast<InternetRequest>(LookupKind(handle, InternetObject::Kind::Request));
}

// The host of an http or https URL; ERROR_SUCCESS or why the URL is refused.
DWORD UrlHost(std::string_view url, std::string* host) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
    const std::string text(url);
    if (curl_url_set(parts.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return ERROR_INTERNET_INVALID_URL;
    }
    char* scheme = nullptr;
    char* name = nullptr;
    // libcurl allocates each part separately, and each must go back through curl_free. A part that
    // is absent leaves its pointer null, which curl_free accepts.
    curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parts.get(), CURLUPART_HOST, &name, 0);
    const bool http =
        scheme && (foundation::EqualsAsciiNoCase(scheme, "http") || foundation::EqualsAsciiNoCase(scheme, "https"));
    if (name) {
        *host = name;
    }
    curl_free(scheme);
    curl_free(name);
    if (!http) {
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    }
    return host->empty() ? ERROR_INTERNET_INVALID_URL : ERROR_SUCCESS;
}

std::string RequestUrl(const InternetContext& context, std::string_view object, bool secure) {
    const WORD defaultPort = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    std::string url = secure ? "https://" : "http://";
    // A colon marks an IPv6 address, which needs brackets in a URL because its own colons would
    // otherwise read as the start of a port. Hosts already in brackets are left alone.
    const bool ipv6 = context.host.find(':') != std::string::npos && context.host.front() != '[';
    if (ipv6) {
        url += '[';
    }
    url += context.host;
    if (ipv6) {
        url += ']';
    }
    if (context.port != 0 && context.port != defaultPort) {
        url += ':';
        url += std::to_string(context.port);
    }
    if (object.empty() || object.front() != '/') {
        url += '/';
    }
    url += object;
    return url;
}

}  // namespace

HINTERNET InternetOpen(std::string_view agent, DWORD accessType, std::string_view proxy, std::string_view bypass) {
    InternetContext context;
    context.agent = std::string(agent);
    // The proxy and bypass arguments count only for this access type; with
    // INTERNET_OPEN_TYPE_PRECONFIG they are ignored and the context keeps its default proxy
    // settings.
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        std::string_view address = foundation::TrimAsciiBlanks(proxy);
        const bool socks = foundation::StartsWithAsciiNoCase(address, "socks=");
        if (socks) {
            // Six is the length of "socks=". A bare "socks=" leaves an empty address, which the
            // next test refuses.
            address.remove_prefix(6);
        }
        if (address.empty()) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
        context.proxy.kind = socks ? detail::ProxyKind::Socks5 : detail::ProxyKind::Http;
        context.proxy.address = std::string(address);
        context.proxy.bypassLocal = bypass.find("<local>") != std::string_view::npos;
    } else if (accessType != INTERNET_OPEN_TYPE_PRECONFIG) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    auto session = std::make_shared<InternetObject>(InternetObject::Kind::Session, nullptr, std::move(context));
    return InternetHandleTable::Instance().Add(std::move(session));
}

HINTERNET InternetOpenUrl(HINTERNET session, std::string_view url, std::string_view headers, DWORD flags) {
    const auto parent = LookupKind(session, InternetObject::Kind::Session);
    if (!parent) {
        return nullptr;
    }
    // A local copy, so the host set below does not reach the session or other requests opened
    // under it.
    InternetContext context = parent->Context();
    if (const DWORD error = UrlHost(url, &context.host)) {
        return Refuse(error);
    }
    auto request = std::make_shared<InternetRequest>(parent, std::move(context),
                                                     detail::RequestLine{std::string(url), "GET", false, flags});
    // In the table before it is sent, so that closing the session cancels the send.
    const HINTERNET handle = InternetHandleTable::Instance().Add(request);
    if (const DWORD error = request->Send(headers, {})) {
        // The caller never receives this handle, so it has to be closed here. Refuse comes after
        // Close so that the last error left behind is the one from the send.
        InternetHandleTable::Instance().Close(handle);
        return Refuse(error);
    }
    return handle;
}

HINTERNET InternetConnect(HINTERNET session, std::string_view host, WORD port) {
    const auto parent = LookupKind(session, InternetObject::Kind::Session);
    if (!parent) {
        return nullptr;
    }
    if (host.empty()) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    // Port 0 is accepted and kept: RequestUrl later leaves it out of the URL, which then means the
    // default port of the scheme each request chooses.
    InternetContext context = parent->Context();
    context.host = std::string(host);
    context.port = port;
    auto connection = std::make_shared<InternetObject>(InternetObject::Kind::Connection, parent, std::move(context));
    return InternetHandleTable::Instance().Add(std::move(connection));
}

HINTERNET HttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view object,
                          std::string_view version, const std::vector<std::string>& acceptTypes, DWORD flags) {
    const auto parent = LookupKind(connection, InternetObject::Kind::Connection);
    if (!parent) {
        return nullptr;
    }
    InternetContext context = parent->Context();
    detail::RequestLine line;
    // The URL is put together once, from the connection's host and port as they are now.
    // InternetRequest holds the line as const, so the verb, version and flags are settled here
    // too.
    line.url = RequestUrl(context, object, (flags & INTERNET_FLAG_SECURE) != 0);
    line.verb = verb.empty() ? "GET" : std::string(verb);
    line.http10 = version == "HTTP/1.0";
    line.flags = flags;
    auto request = std::make_shared<InternetRequest>(parent, std::move(context), std::move(line));
    // Done before the request enters the table, while no other thread can reach it. The types
    // "text/html" and "text/plain" give "Accept: text/html, text/plain"; an empty list adds no
    // header.
    if (!acceptTypes.empty()) {
        std::string accept = "Accept: ";
        for (std::size_t i = 0; i < acceptTypes.size(); ++i) {
            accept += (i ? ", " : "") + acceptTypes[i];
        }
        request->AddHeaders(accept, HTTP_ADDREQ_FLAG_ADD);
    }
    return InternetHandleTable::Instance().Add(std::move(request));
}

bool HttpAddRequestHeaders(HINTERNET request, std::string_view headers, DWORD modifiers) {
    const auto object = LookupRequest(request);
    // When the lookup fails, the short circuit skips Report and keeps the last error that the
    // lookup set. The other forwarding calls follow the same pattern.
    return object && Report(object->AddHeaders(headers, modifiers));
}

bool HttpSendRequest(HINTERNET request, std::string_view headers, std::string_view body) {
    const auto object = LookupRequest(request);
    return object && Report(object->Send(headers, body));
}

bool HttpSendRequestEx(HINTERNET request, std::uint64_t totalLength) {
    const auto object = LookupRequest(request);
    return object && Report(object->SendEx(totalLength));
}

bool InternetWriteFile(HINTERNET request, const void* buffer, DWORD size, DWORD* written) {
    *written = 0;
    // The count is zeroed before the lookup, so a refused handle also reports 0 bytes; `written`
    // must not be null.
    const auto object = LookupRequest(request);
    return object && Report(object->Write(buffer, size, written));
}

bool HttpEndRequest(HINTERNET request) {
    const auto object = LookupRequest(request);
    return object && Report(object->End());
}

bool InternetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read) {
    *read = 0;
    // `read` is zeroed first here too, so 0 bytes alone does not mean the end of the body: the
    // return value must be true as well.
    const auto object = LookupRequest(request);
    return object && Report(object->Read(buffer, size, read));
}

bool HttpQueryInfo(HINTERNET request, DWORD infoLevel, std::string* value) {
    const auto object = LookupRequest(request);
    return object && Report(object->Query(infoLevel, value));
}

bool InternetSetOption(HINTERNET handle, DWORD option, DWORD value) {
    // Uses Lookup rather than LookupKind because sessions, connections and requests all take
    // options.
    const auto object = Lookup(handle);
    return object && Report(object->SetOption(option, value));
}

bool InternetSetOption(HINTERNET handle, DWORD option, std::string_view text) {
    const auto object = Lookup(handle);
    return object && Report(object->SetOption(option, text));
}

bool InternetQueryOption(HINTERNET handle, DWORD option, DWORD* value) {
    const auto object = Lookup(handle);
    return object && Report(object->QueryOption(option, value));
}

bool InternetCloseHandle(HINTERNET handle) {
    // Report gives false for an error, so a failed close returns false with the last error set.
    return InternetHandleTable::Instance().Close(handle) || Report(ERROR_INVALID_HANDLE);
}

void SetHttpsCaFile(const std::string& path) {
    detail::SetCaFile(path);
}

ScopedHttpRoutes::~ScopedHttpRoutes() {
    // The route list is shared by the whole process and is emptied completely, not just of the
    // routes this object added.
    detail::ClearRoutes();
}

void ScopedHttpRoutes::Add(const std::string& host, WORD port, const std::string& toHost, WORD toPort) {
    // Host "a.test", port 443, target "localhost" and port 8443 give "a.test:443:localhost:8443".
    detail::AddRoute(host + ":" + std::to_string(port) + ":" + toHost + ":" + std::to_string(toPort));
}

}  // namespace plat
