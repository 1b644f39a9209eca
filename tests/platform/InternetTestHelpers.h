#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/inet/WinInet.h"

namespace test {

// Closes an internet handle at the end of a scope.
class InternetHandle {
public:
    explicit InternetHandle(plat::HINTERNET handle = nullptr) : m_handle(handle) {}
    ~InternetHandle();
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    plat::HINTERNET get() const { return m_handle; }
    // Closes the handle held and holds `handle`.
    void reset(plat::HINTERNET handle);
    explicit operator bool() const { return m_handle != nullptr; }

private:
    plat::HINTERNET m_handle;
};

// A session with the system's proxy settings.
plat::HINTERNET OpenTestSession();
// The status or header as text; empty when the query failed.
std::string QueryText(plat::HINTERNET request, plat::DWORD infoLevel);
// Reads the body to its end; false (with the error) when a read failed.
bool ReadBody(plat::HINTERNET request, std::string* body, plat::DWORD* error = nullptr);

// Tests of the internet stand-in run without the environment's proxy settings.
class InternetTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace test
