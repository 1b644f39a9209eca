#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/CLogger.h"
#include "platform/inet/WinInet.h"

// Every call of the program into the internet layer goes through one of these: the call of the same name with
// the same arguments (wide texts converted to UTF-8), whose failures are its result. Should the call throw, it
// gives a null handle or false and, when `log` is given, logs "Exception in <name>" under "WININET" at level 2.

namespace net {

// The guard itself: `call()`, or a value-initialised result after an exception.
template <class Call>
std::invoke_result_t<Call> GuardWinInet(CLogger* log, const wchar_t* name, Call&& call) {
    try {
        return call();
    } catch (...) {
        LogTag(log, kLogTagWinInet, kLogError, L"Exception in %s", name);
        return {};
    }
}

}  // namespace net

plat::HINTERNET GuardedInternetOpen(const std::wstring& agent, plat::DWORD accessType, const std::wstring& proxy,
                                    const std::wstring& bypass, CLogger* log);
plat::HINTERNET GuardedInternetOpenUrl(plat::HINTERNET session, const std::wstring& url, const std::wstring& headers,
                                       plat::DWORD flags, CLogger* log);
plat::HINTERNET GuardedInternetConnect(plat::HINTERNET session, const std::wstring& host, plat::WORD port,
                                       CLogger* log);
plat::HINTERNET GuardedHttpOpenRequest(plat::HINTERNET connection, const std::wstring& verb, const std::wstring& object,
                                       const std::wstring& version, const std::vector<std::wstring>& acceptTypes,
                                       plat::DWORD flags, CLogger* log);
bool GuardedHttpSendRequest(plat::HINTERNET request, const std::wstring& headers, std::string_view body, CLogger* log);
bool GuardedHttpSendRequestEx(plat::HINTERNET request, std::uint64_t totalLength, CLogger* log);
bool GuardedInternetReadFile(plat::HINTERNET request, void* buffer, plat::DWORD size, plat::DWORD* read, CLogger* log);
bool GuardedInternetWriteFile(plat::HINTERNET request, const void* buffer, plat::DWORD size, plat::DWORD* written,
                              CLogger* log);
bool GuardedInternetCloseHandle(plat::HINTERNET handle, CLogger* log);
bool GuardedHttpQueryInfo(plat::HINTERNET request, plat::DWORD infoLevel, std::wstring* value, CLogger* log);
bool GuardedHttpAddRequestHeaders(plat::HINTERNET request, const std::wstring& headers, plat::DWORD modifiers,
                                  CLogger* log);
bool GuardedHttpEndRequest(plat::HINTERNET request, CLogger* log);
bool GuardedInternetQueryOption(plat::HINTERNET handle, plat::DWORD option, plat::DWORD* value, CLogger* log);
bool GuardedInternetSetOption(plat::HINTERNET handle, plat::DWORD option, plat::DWORD value, CLogger* log);
bool GuardedInternetSetOption(plat::HINTERNET handle, plat::DWORD option, const std::wstring& text, CLogger* log);
