/*
 * Gives tests an owner for internet handles and reads a request's status, headers and body, while
 * the fixture clears the proxy environment before each test.
 */
#include "tests/platform/InternetTestHelpers.h"

#include <vector>

#include "platform/kernel/Thread.h"
#include "tests/support/ProxyProcess.h"

namespace test {

InternetHandle::~InternetHandle() {
    reset(nullptr);
}

void InternetHandle::reset(plat::HINTERNET handle) {
    if (m_handle) {
        plat::InternetCloseHandle(m_handle);
    }
    m_handle = handle;
}

plat::HINTERNET OpenTestSession() {
    return plat::InternetOpen("talvik-test", plat::INTERNET_OPEN_TYPE_PRECONFIG, "", "");
}

std::string QueryText(plat::HINTERNET request, plat::DWORD infoLevel) {
    std::string value;
    return plat::HttpQueryInfo(request, infoLevel, &value) ? value : std::string();
}

bool ReadBody(plat::HINTERNET request, std::string* body, plat::DWORD* error) {
    std::vector<char> buffer(4096);
    plat::DWORD read = 0;
    do {
        // A successful read of zero bytes marks the end of the body, so the call must run at least
        // once. Pieces read before a failure stay in the body, after whatever the caller had
        // there.
        if (!plat::InternetReadFile(request, buffer.data(), static_cast<plat::DWORD>(buffer.size()), &read)) {
            if (error) {
                *error = plat::GetLastError();
            }
            return false;
        }
        body->append(buffer.data(), read);
    } while (read > 0);
    return true;
}

void InternetTest::SetUp() {
    ClearProxyEnvironment();
}

}  // namespace test
