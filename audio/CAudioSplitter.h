#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "audio/CAudioChain.h"
#include "audio/CAudioFilter.h"

// The end of a capture chain that copies every encoded packet to each outgoing voice message of a transmission.
// Takes no lock: its destinations change on the controller's thread before capture starts and after it stops;
// in between the capture thread pushes through it.
class CAudioSplitter : public CAudioFilter {
public:
    // What the splitter needs from the parts above it, wired by the controller; every member is required.
    struct Services {
        // Told of every voice message the splitter fed when a transmission whose messages want it stops.
        std::function<void(const std::shared_ptr<CAudioFilter>& message)> onSingleMessageOutEnd;
    };

    explicit CAudioSplitter(Services services);

    // A filter already present is not added twice; the first one added to an empty set becomes the primary.
    void AddDestination(const std::shared_ptr<CAudioFilter>& filter);
    // Removing the primary makes the first remaining destination (lowest address) the primary.
    void RemoveDestination(const std::shared_ptr<CAudioFilter>& filter);
    std::shared_ptr<CAudioFilter> GetPrimary() const { return m_primary; }
    // A chain record for the stream, handed to every destination that is a voice message.
    std::shared_ptr<CAudioChain> CreateChain(const CAudioFormat& format);

    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    void Detach() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    bool IsSource() override;
    void ProcessBuffer(AudioBufferDesc buffer) override;
    void ReservedHook() override;
    void SetSource(const std::weak_ptr<CAudioFilter>& source) override;
    void Flush() override;
    void Reset() override;
    bool IsReady() override;
    void Pull() override;
    int ReservedQuery() override;
    bool NeedsData() override;
    int GetBuffered() override;
    void SetHeader(const AudioHeaderDesc& header) override;
    AudioHeaderDesc GetHeader() override;
    std::uint32_t GetPacketDuration() override;
    int GetPrefill() override;
    void SetJitterMode(bool on) override;
    int GetPacketCount() override;

private:
    // A copy, so that a destination may leave the splitter while it is being called.
    std::vector<std::shared_ptr<CAudioFilter>> Destinations() const;

    const Services m_services;
    std::set<std::shared_ptr<CAudioFilter>> m_destinations;  // ordered by address
    std::shared_ptr<CAudioFilter> m_primary;
    std::weak_ptr<CAudioFilter> m_source;
    std::weak_ptr<CAudioChain> m_chain;
    bool m_started = true;
};
