/*
 * Takes a snapshot of the wave devices of one kind and answers lookups in it. Build asks the
 * driver for each device's endpoint id, which joins the two views of a device: m_endpoints leads
 * from that id to the wave index, and m_devices holds the records. The default device and the
 * active endpoints are asked of the system afresh on each call and then matched to the snapshot
 * through GetWaveIndex. An endpoint that appears after Build therefore has no index here.
 */
#include "audio/CSoundDevicesData.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "audio/MicrophonePart.h"
#include "audio/SoundSystemLog.h"

namespace {

plat::AudioFlow FlowOf(bool capture) {
    return capture ? plat::AudioFlow::Capture : plat::AudioFlow::Render;
}

}  // namespace

CSoundDevicesData::CSoundDevicesData(plat::AudioFlow flow, const WaveFunctions& functions)
    : m_flow(flow), m_functions(functions) {
    audio::RouteSoundSystemLog();
    // This runs before the derived class is constructed, when its IsPlayback and IsCapture cannot
    // be called yet, so Build takes the kind from m_flow.
    Build();
}

// Devices whose caps cannot be read are left out; the others keep their wave indexes.
void CSoundDevicesData::Build() {
    const plat::UINT count = m_functions.count();
    std::vector<std::wstring> ids(count);
    // All ids are gathered before the first record is made, because GetWaveIndex below needs the
    // map filled. If two devices report the same id, the later index stays.
    for (plat::UINT i = 0; i < count; ++i) {
        ids[i] = QueryEndpointId(i);
        if (!ids[i].empty()) {
            m_endpoints[ids[i]] = static_cast<int>(i);
        }
    }
    const plat::AudioEndpointList endpoints = plat::ListAudioEndpoints(m_flow);
    for (plat::UINT i = 0; i < count; ++i) {
        const std::optional<WaveCaps> caps = m_functions.caps(i);
        if (!caps) {
            continue;
        }
        // A device without an endpoint id is keyed by its wave name. The wave name is also the
        // display name until an endpoint with a friendly name is matched.
        CAudioDevice device{static_cast<int>(i), ids[i].empty() ? caps->name : ids[i], caps->name, -1};
        for (const plat::AudioEndpoint& endpoint : endpoints.active) {
            // An endpoint missing from the map gives -1, which equals no id made here.
            if (GetWaveIndex(endpoint) == device.id && !endpoint.friendlyName.empty()) {
                device.displayName = endpoint.friendlyName;
                break;
            }
        }
        m_devices.push_back(std::move(device));
    }
}

// The endpoint id the driver reports for a wave device; empty when it reports none.
std::wstring CSoundDevicesData::QueryEndpointId(plat::UINT id) {
    plat::DWORD size = 0;
    if (m_functions.message(id, plat::DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<plat::DWORD_PTR>(&size), 0) !=
            plat::MMSYSERR_NOERROR ||
        size < sizeof(wchar_t)) {
        return {};
    }
    // The size is in bytes, and the extra zeroed element ends the text even if the driver writes
    // no terminator.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (m_functions.message(id, plat::DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<plat::DWORD_PTR>(text.data()),
                            size) != plat::MMSYSERR_NOERROR) {
        return {};
    }
    return text.data();
}

std::uint32_t CSoundDevicesData::GetFormats(const CAudioDevice& device) {
    const std::optional<WaveCaps> caps = m_functions.caps(static_cast<plat::UINT>(device.id));
    return caps ? caps->formats : 0;
}

bool CSoundDevicesData::Prepare(const CAudioDevice&) {
    return true;
}

void CSoundDevicesData::Dump(std::wstring& text, const CAudioDevice& selected, bool devices) {
    if (!devices) {
        return;
    }
    // GetPreferredDevice takes m_lock again on this thread, so the lock has to allow nested entry.
    THREAD_MISC::CGuard guard(m_lock);
    const CAudioDevice preferred = GetPreferredDevice();
    for (const CAudioDevice& device : m_devices) {
        text += (IsPlayback() ? L"Playback device " : L"Recording device ") + device.GetDisplayName();
        if (device.Equals(preferred)) {
            text += L", default";
        }
        if (device.Equals(selected)) {
            text += L", selected";
        }
        const std::uint32_t formats = GetFormats(device);
        // Unreadable caps also give 0, so this is tested first; the bit test below would otherwise
        // report them as a missing format.
        if (formats == 0) {
            text += L", capabilities unavailable";
        } else if ((formats & plat::WAVE_FORMAT_4M16) == 0) {
            text += fmt::sprintf(L", 44100hHz format is not supported (supported format 0x%08X)", formats);
        }
        text += L"\r\n";
    }
}

CAudioDevice CSoundDevicesData::GetDevice(int index) {
    THREAD_MISC::CGuard guard(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size()) {
        return {};
    }
    return m_devices[static_cast<std::size_t>(index)];
}

CAudioDevice CSoundDevicesData::FindByIdAndLine(int id, int line) {
    THREAD_MISC::CGuard guard(m_lock);
    for (const CAudioDevice& device : m_devices) {
        if (device.MatchesIdAndLine(id, line)) {
            return device;
        }
    }
    return {};
}

std::wstring CSoundDevicesData::GetDeviceKey(int id, int line) {
    return FindByIdAndLine(id, line).name;
}

CAudioDevice CSoundDevicesData::FindDevice(const std::wstring& key) {
    THREAD_MISC::CGuard guard(m_lock);
    // A probe record with just the key as its name lets IndexOf do the search, with the same
    // comparison as for whole records.
    const int index = IndexOf(CAudioDevice{-1, key, L"", -1});
    return index < 0 ? CAudioDevice{} : m_devices[static_cast<std::size_t>(index)];
}

int CSoundDevicesData::IndexOf(const CAudioDevice& device) {
    THREAD_MISC::CGuard guard(m_lock);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].Equals(device)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CAudioDevice CSoundDevicesData::GetPreferredDevice() {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_devices.empty()) {
        return {};
    }
    if (CAudioDevice device = GetDefaultDevice(IsCapture()); device.id >= 0) {
        return device;
    }
    // The result of the message is not checked: if the call leaves index alone, it stays
    // WAVE_MAPPER, which is -1 as an int and no listed device's id, and the first device is
    // returned.
    plat::DWORD index = plat::WAVE_MAPPER;
    plat::DWORD status = 0;
    m_functions.message(plat::WAVE_MAPPER, plat::DRVM_MAPPER_PREFERRED_GET, reinterpret_cast<plat::DWORD_PTR>(&index),
                        reinterpret_cast<plat::DWORD_PTR>(&status));
    const CAudioDevice device = FindByIdAndLine(static_cast<int>(index), -1);
    return device.id >= 0 ? device : m_devices.front();
}

CAudioDevice CSoundDevicesData::GetDefaultDevice(bool capture) {
    const plat::AudioEndpointList endpoints = plat::ListAudioEndpoints(FlowOf(capture));
    if (endpoints.defaultCommunicationsId.empty()) {
        return {};
    }
    // If the default is not among the active endpoints, this record keeps only the id, which is
    // all GetWaveIndex needs.
    plat::AudioEndpoint endpoint;
    endpoint.id = endpoints.defaultCommunicationsId;
    for (const plat::AudioEndpoint& active : endpoints.active) {
        if (active.id == endpoint.id) {
            endpoint = active;
        }
    }
    // A default capture device that is no microphone (a line input) gives way to the first one that is; without
    // any, the default stays.
    if (capture && !audio::HasMicrophonePart(endpoint)) {
        for (const plat::AudioEndpoint& active : endpoints.active) {
            if (audio::HasMicrophonePart(active)) {
                endpoint = active;
                break;
            }
        }
    }
    return FindByIdAndLine(GetWaveIndex(endpoint), -1);
}

std::wstring CSoundDevicesData::GetEndpointName(const CAudioDevice& device) {
    // The map is keyed by id, so the way back from a wave index is a linear search. A device whose
    // driver gave no id yields an empty name.
    for (const auto& [id, index] : m_endpoints) {
        if (index == device.id) {
            return id;
        }
    }
    return {};
}

int CSoundDevicesData::GetWaveIndex(const plat::AudioEndpoint& endpoint) {
    // No lock is needed here: m_endpoints is written only by Build, during construction.
    const auto found = m_endpoints.find(endpoint.id);
    return found == m_endpoints.end() ? -1 : found->second;
}

// waveIndex must be 0 or more: endpoints outside the list answer -1 as well, so -1 would match the
// first of them.
std::optional<plat::AudioEndpoint> CSoundDevicesData::GetMMDevice(bool capture, int waveIndex) {
    for (plat::AudioEndpoint& endpoint : plat::ListAudioEndpoints(FlowOf(capture)).active) {
        if (GetWaveIndex(endpoint) == waveIndex) {
            return std::move(endpoint);
        }
    }
    return std::nullopt;
}
