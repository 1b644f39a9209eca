#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/FtdiDevices.h"

namespace test {

// FTDI devices a test scripts (installed as the layer's by ScopedFtdi), counting the searches.
class ScriptedFtdi : public plat::FtdiBackend {
public:
    void Add(plat::FtdiDevice device);
    std::size_t Searches();

    int List(std::vector<plat::FtdiDevice>& devices) override;

private:
    std::mutex m_mutex;
    std::vector<plat::FtdiDevice> m_devices;
    std::size_t m_searches = 0;
};

// Scripted devices in place of the machine's for the lifetime of a scope.
class ScopedFtdi {
public:
    ScopedFtdi();
    ~ScopedFtdi();
    ScopedFtdi(const ScopedFtdi&) = delete;
    ScopedFtdi& operator=(const ScopedFtdi&) = delete;

    ScriptedFtdi* operator->() const { return m_devices.get(); }

private:
    std::shared_ptr<ScriptedFtdi> m_devices;
};

}  // namespace test
