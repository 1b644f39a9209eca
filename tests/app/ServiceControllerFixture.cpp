/*
 * Runs a real controller against a service in the same process, over a loopback adapter. The
 * constructor starts the service first, because the configuration handed to the controller holds
 * its address and key. Sign-ins then run on the virtual clock until the state changes or the limit
 * passes.
 */
#include "tests/app/ServiceControllerFixture.h"

#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/support/TestAdapter.h"
#include "tests/support/VirtualTime.h"

namespace test {

std::wstring PasswordText(const std::string& password) {
    return Utf8ToWide(Md5Hex(password.data(), password.size()));
}

ServiceControllerFixture::ServiceControllerFixture(const std::string& service, const std::string& serverMembers)
    : m_service(LocalService::Create(service)), m_serverMembers(serverMembers) {
    // Set before the controller is made, so that it starts with this adapter.
    m_net.SetInterfaces({TestAdapter("127.0.0.1")});
    MakeController(Servers()).Init();
}

// The login server is the profiles service as well, so that the profiles a sign-in asks for are answered here.
std::string ServiceControllerFixture::Servers() const {
    const std::string login = FormatAddress(m_service->LoginAddress(), 0, false, true);
    return R"({"network":"talvik","login":")" + login + R"(","profiles":")" + login + R"(","login_key":")" +
           m_service->LoginKeyText() + '"' + m_serverMembers + '}';
}

bool ServiceControllerFixture::SignInAs(const std::wstring& name, const std::string& password) {
    EXPECT_TRUE(m_controller->SignIn(name, PasswordText(password), false));
    // True means only that the sign-in ended within the limit, even if it failed; callers check
    // the resulting state themselves.
    return RunUntilState([this] { return m_controller->GetSessionState() != SessionState::SigningIn; });
}

bool ServiceControllerFixture::RunUntilState(const std::function<bool()>& done) {
    return RunUntil(*m_clock, done, kLimitMs);
}

}  // namespace test
