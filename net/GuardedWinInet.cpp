/*
 * Wraps each internet call in a lambda that the guard runs at once, so capturing the arguments by
 * reference is sound. Text conversion happens inside the lambda, which puts an exception from it
 * under the same guard as one from the call itself. The handles build on each other: a session
 * gives a connection, a connection gives a request, and sending, reading and header queries work
 * on the request. A null or false result alone does not tell an ordinary failure from an
 * exception; only the exception is logged here.
 */
#include "net/GuardedWinInet.h"

#include "foundation/vocabulary/TextConvert.h"

// The handle returned is the session that the URL and connect calls take. The converted texts are
// temporaries that live until the inner call returns.
plat::HINTERNET GuardedInternetOpen(const std::wstring& agent, plat::DWORD accessType, const std::wstring& proxy,
                                    const std::wstring& bypass, CLogger* log) {
    return net::GuardWinInet(log, L"InternetOpen", [&] {
        return plat::InternetOpen(WideToUtf8(agent), accessType, WideToUtf8(proxy), WideToUtf8(bypass));
    });
}

// Opens a URL directly from the session, without the separate connect and request steps.
plat::HINTERNET GuardedInternetOpenUrl(plat::HINTERNET session, const std::wstring& url, const std::wstring& headers,
                                       plat::DWORD flags, CLogger* log) {
    return net::GuardWinInet(log, L"InternetOpenUrl", [&] {
        return plat::InternetOpenUrl(session, WideToUtf8(url), WideToUtf8(headers), flags);
    });
}

plat::HINTERNET GuardedInternetConnect(plat::HINTERNET session, const std::wstring& host, plat::WORD port,
                                       CLogger* log) {
    return net::GuardWinInet(log, L"InternetConnect",
                             [&] { return plat::InternetConnect(session, WideToUtf8(host), port); });
}

plat::HINTERNET GuardedHttpOpenRequest(plat::HINTERNET connection, const std::wstring& verb, const std::wstring& object,
                                       const std::wstring& version, const std::vector<std::wstring>& acceptTypes,
                                       plat::DWORD flags, CLogger* log) {
    return net::GuardWinInet(log, L"HttpOpenRequest", [&] {
        // The list is built inside the guard, so running out of memory here also ends as a null
        // handle. The order of the accept types is kept.
        std::vector<std::string> types;
        for (const auto& type : acceptTypes) {
            types.push_back(WideToUtf8(type));
        }
        return plat::HttpOpenRequest(connection, WideToUtf8(verb), WideToUtf8(object), WideToUtf8(version), types,
                                     flags);
    });
}

// The headers are converted but the body is passed on as it is, so the caller must supply it
// already encoded.
bool GuardedHttpSendRequest(plat::HINTERNET request, const std::wstring& headers, std::string_view body, CLogger* log) {
    return net::GuardWinInet(log, L"HttpSendRequest",
                             [&] { return plat::HttpSendRequest(request, WideToUtf8(headers), body); });
}

// Starts a request whose body follows in pieces: the caller announces the total length here, sends
// the data with GuardedInternetWriteFile and finishes with GuardedHttpEndRequest.
bool GuardedHttpSendRequestEx(plat::HINTERNET request, std::uint64_t totalLength, CLogger* log) {
    return net::GuardWinInet(log, L"HttpSendRequestEx", [&] { return plat::HttpSendRequestEx(request, totalLength); });
}

// In WinInet a true result with a count of 0 marks the end of the data, so a reading loop must
// check both the result and `read`.
bool GuardedInternetReadFile(plat::HINTERNET request, void* buffer, plat::DWORD size, plat::DWORD* read, CLogger* log) {
    return net::GuardWinInet(log, L"InternetReadFile",
                             [&] { return plat::InternetReadFile(request, buffer, size, read); });
}

// `written` receives the count from the inner call; when an exception ends the call, the guard
// does not set it.
bool GuardedInternetWriteFile(plat::HINTERNET request, const void* buffer, plat::DWORD size, plat::DWORD* written,
                              CLogger* log) {
    return net::GuardWinInet(log, L"InternetWriteFile",
                             [&] { return plat::InternetWriteFile(request, buffer, size, written); });
}

// An exception gives false like a refused close, so the result alone does not show whether the
// handle was released.
bool GuardedInternetCloseHandle(plat::HINTERNET handle, CLogger* log) {
    return net::GuardWinInet(log, L"InternetCloseHandle", [&] { return plat::InternetCloseHandle(handle); });
}

bool GuardedHttpQueryInfo(plat::HINTERNET request, plat::DWORD infoLevel, std::wstring* value, CLogger* log) {
    return net::GuardWinInet(log, L"HttpQueryInfo", [&] {
        // The answer arrives as UTF-8 in a local text and is converted only on success, so a
        // failed query leaves `value` as it was. `value` is dereferenced without a check and must
        // not be null.
        std::string text;
        if (!plat::HttpQueryInfo(request, infoLevel, &text)) {
            return false;
        }
        *value = Utf8ToWide(text);
        return true;
    });
}

// `modifiers` goes through unchanged and decides how the new headers combine with those already on
// the request.
bool GuardedHttpAddRequestHeaders(plat::HINTERNET request, const std::wstring& headers, plat::DWORD modifiers,
                                  CLogger* log) {
    return net::GuardWinInet(log, L"HttpAddRequestHeaders",
                             [&] { return plat::HttpAddRequestHeaders(request, WideToUtf8(headers), modifiers); });
}

bool GuardedHttpEndRequest(plat::HINTERNET request, CLogger* log) {
    return net::GuardWinInet(log, L"HttpEndRequest", [&] { return plat::HttpEndRequest(request); });
}

// Reads options that fit a single number; there is no text form here, unlike for setting.
bool GuardedInternetQueryOption(plat::HINTERNET handle, plat::DWORD option, plat::DWORD* value, CLogger* log) {
    return net::GuardWinInet(log, L"InternetQueryOption",
                             [&] { return plat::InternetQueryOption(handle, option, value); });
}

// The type of the third argument selects the overload: a number is passed through unchanged, while
// a wide text goes to the one below and is converted first.
bool GuardedInternetSetOption(plat::HINTERNET handle, plat::DWORD option, plat::DWORD value, CLogger* log) {
    return net::GuardWinInet(log, L"InternetSetOption", [&] { return plat::InternetSetOption(handle, option, value); });
}

// Logs under the same name as the numeric overload, so the log does not show which of the two
// failed.
bool GuardedInternetSetOption(plat::HINTERNET handle, plat::DWORD option, const std::wstring& text, CLogger* log) {
    return net::GuardWinInet(log, L"InternetSetOption",
                             [&] { return plat::InternetSetOption(handle, option, WideToUtf8(text)); });
}
