#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/DeviceMixer.h"

namespace AUDIOEX {

// The volume and the microphone boost of one sound device: the volume element of the device's mixer, or, for a
// device without one, the software gain the wave layer applies to the device; the boost of a capture device's mixer
// when it has one. Used by one thread at a time (CVolumeControlWrapper's lock).
class CSimpleVistaVolume {
public:
    // `device` is the device's endpoint id.
    CSimpleVistaVolume(plat::AudioFlow flow, std::string device);

    // 0..100.
    int GetVolume();
    // Held to 0..100.
    void SetVolume(int percent);

    bool HasBoost() const { return m_hasBoost; }
    // 0 for an on/off switch.
    int GetBoostSteps() const { return m_boostSteps; }
    // The step the boost stands at, or 1 and 0 for a switch on and off; 0 without a boost.
    int GetBoost();
    // Held to 0..100: a step, or for a switch on unless 0.
    bool SetBoost(int value);

private:
    void LoadBoost();

    const plat::AudioFlow m_flow;
    const std::string m_device;
    const std::unique_ptr<plat::DeviceMixer> m_mixer;
    bool m_hasMixerVolume = false;
    long m_minimum = 0;
    long m_maximum = 0;
    bool m_hasBoost = false;
    plat::MixerBoost m_boost;
    int m_boostSteps = 0;
};

}  // namespace AUDIOEX
