/*
 * Lists the sound devices of one direction and sets the volume of one of them. ListDevices gives
 * out each device's key, and SetVolume finds the device again by that key, so no index has to stay
 * valid between the calls.
 */
#include "app/controller/GatewaySoundDevices.h"

#include <mutex>

#include "app/controller/ControllerGroups.h"
#include "audio/CRecordDevices.h"
#include "audio/CRenderDevices.h"
#include "audio/CVolumeControlWrapper.h"

namespace controller {

namespace {

// The controller's list of that direction; before Init makes them (the settings load first), a listing of its own.
std::shared_ptr<CSoundDevicesData> ListOf(const DevicesGroup& devices, SoundDirection direction) {
    // The lock covers only the look at the shared pointers; the returned share keeps the list
    // alive after it. It is released before a new listing is made, so others need not wait for
    // that.
    std::unique_lock lock(devices.lock);
    if (direction == SoundDirection::Playback) {
        if (devices.renderDevices) {
            return devices.renderDevices;
        }
        lock.unlock();
        return std::make_shared<CRenderDevices>();
    }
    if (devices.recordDevices) {
        return devices.recordDevices;
    }
    lock.unlock();
    return std::make_shared<CRecordDevices>();
}

}  // namespace

std::vector<GatewaySoundDevice> GatewaySoundDevices::ListDevices(SoundDirection direction) {
    std::vector<GatewaySoundDevice> result;
    const auto list = ListOf(m_devices, direction);
    for (int index = 0;; ++index) {
        const CAudioDevice device = list->GetDevice(index);
        // A negative id marks the end of the list.
        if (device.id < 0) {
            return result;
        }
        result.push_back({device.GetDisplayName(), list->GetDeviceKey(device.id, device.line)});
    }
}

void GatewaySoundDevices::SetVolume(SoundDirection direction, const GatewaySoundDevice& device, int percent) {
    const auto list = ListOf(m_devices, direction);
    AUDIOEX::CVolumeControlWrapper volume(list->FindDevice(device.key), direction == SoundDirection::Recording);
    // A device without a volume control is passed over silently.
    if (volume.HasVolume()) {
        volume.SetVolume(percent);
    }
}

}  // namespace controller
