/*
 * Keeps a volume for each pair of flow and device name in one table behind a mutex, and scales
 * blocks of samples by such a percentage. ScaleSamples does not look at the table: the caller
 * fetches the volume and passes it in.
 */
#include "platform/audio/SoftwareGain.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace plat {
namespace {

struct Volumes {
    std::mutex mutex;
    std::map<std::pair<AudioFlow, std::string>, int> percent;
};

Volumes& TheVolumes() {
    // Never deleted, so threads still running while the process exits can use the table and its
    // mutex.
    static auto* volumes = new Volumes;
    return *volumes;
}

}  // namespace

int SoftwareVolume(AudioFlow flow, const std::string& device) {
    std::lock_guard lock(TheVolumes().mutex);
    const auto found = TheVolumes().percent.find({flow, device});
    return found != TheVolumes().percent.end() ? found->second : kFullSoftwareVolume;
}

void SetSoftwareVolume(AudioFlow flow, const std::string& device, int percent) {
    std::lock_guard lock(TheVolumes().mutex);
    TheVolumes().percent[{flow, device}] = std::clamp(percent, 0, kFullSoftwareVolume);
}

void ScaleSamples(BYTE* data, std::size_t frames, const PcmLayout& layout, int percent) {
    const double gain = percent / static_cast<double>(kFullSoftwareVolume);
    VisitSamples(layout, [&](auto samples) {
        using Samples = decltype(samples);
        BYTE* const end = data + frames * layout.BlockAlign();
        // Steps sample by sample across all channels. At 50 percent the unsigned 8-bit byte 192,
        // which is 64 above the middle, is read as 0.5, scaled to 0.25 and written as 128 + 32 =
        // 160.
        for (BYTE* at = data; at < end; at += Samples::kBytes) {
            Samples::Write(at, static_cast<float>(Samples::Read(at) * gain));
        }
    });
}

}  // namespace plat
