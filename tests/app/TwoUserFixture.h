#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/app/ServiceControllerFixture.h"

namespace test {

// Alice and bob signed in at the local service, each with a controller of its own; by default their accounts list
// each other.
class TwoUserFixture : public ServiceControllerFixture {
protected:
    explicit TwoUserFixture(const std::string& service = kListingAccounts) : ServiceControllerFixture(service) {}

    void SetUp() override;
    // Bob goes before the service, as alice does.
    void TearDown() override { StopBob(); }

    // Bob's controller made and signing in; and stopped and released.
    void StartBob();
    void StopBob();

    // Ticks both while `done` does not hold, each tick followed by a real-time wait for what is on its way through the
    // loopback, which the clock cannot see.
    bool TickUntilArrived(const std::function<bool()>& done, int ticks = 30);
    static bool SeesOnline(TestController& controller, const std::wstring& name);

    std::unique_ptr<TestController> m_bob;
};

}  // namespace test
