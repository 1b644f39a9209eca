#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "foundation/CLock.h"
#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/WaveDevice.h"

// A list of the system's sound devices of one kind, built once and never changed: each device's record, the key
// stored in the settings for it, the system's preferred device, and the endpoints of the devices. The platform
// reports a current system, so a record stands for a whole device (line -1), its name is the endpoint id and its
// display name the endpoint's friendly name. Built on the thread that creates it; read from any thread, every
// lookup holding the list's lock and returning a copy.
class CSoundDevicesData {
public:
    virtual bool IsPlayback() = 0;
    virtual ~CSoundDevicesData() = default;
    // The standard formats the device takes (WAVE_FORMAT_* bits); 0 when they cannot be asked.
    virtual std::uint32_t GetFormats(const CAudioDevice& device);
    virtual bool IsCapture() = 0;
    // Nothing needs preparing before a device of this system is opened.
    virtual bool Prepare(const CAudioDevice& device);
    // Appends one line per device to `text` ("devices"), or the mixers' reports, of which there are none here.
    virtual void Dump(std::wstring& text, const CAudioDevice& selected, bool devices);

    // The record at `index`; the empty record when out of range.
    CAudioDevice GetDevice(int index);
    CAudioDevice FindByIdAndLine(int id, int line);
    // The name of that record: what the settings keep.
    std::wstring GetDeviceKey(int id, int line);
    // The record whose name is the key, ignoring case; the empty record when none.
    CAudioDevice FindDevice(const std::wstring& key);
    int IndexOf(const CAudioDevice& device);
    // The system's default device, else the wave mapper's preferred one, else the first; empty for an empty list.
    CAudioDevice GetPreferredDevice();
    // The record of the system's default endpoint of the kind; empty when it is not listed.
    CAudioDevice GetDefaultDevice(bool capture);
    std::wstring GetEndpointName(const CAudioDevice& device);
    // The wave index of an endpoint; -1 when it is no device of the list.
    int GetWaveIndex(const plat::AudioEndpoint& endpoint);
    // The active endpoint of the kind whose wave index is `waveIndex`.
    std::optional<plat::AudioEndpoint> GetMMDevice(bool capture, int waveIndex);

    // A device as the wave functions describe it.
    struct WaveCaps {
        std::wstring name;
        plat::DWORD formats = 0;
    };
    // The wave functions of the list's kind.
    struct WaveFunctions {
        plat::UINT (*count)();
        plat::MMRESULT (*message)(plat::UINT id, plat::UINT message, plat::DWORD_PTR param1, plat::DWORD_PTR param2);
        // None when the device's caps cannot be read.
        std::optional<WaveCaps> (*caps)(plat::UINT id);
    };

protected:
    CSoundDevicesData(plat::AudioFlow flow, const WaveFunctions& functions);

private:
    void Build();
    std::wstring QueryEndpointId(plat::UINT id);

    const plat::AudioFlow m_flow;
    const WaveFunctions m_functions;
    THREAD_MISC::CLock m_lock;
    std::vector<CAudioDevice> m_devices;
    std::map<std::wstring, int> m_endpoints;  // endpoint id to wave index
};
