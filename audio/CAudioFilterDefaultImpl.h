#pragma once

#include "audio/CAudioFilter.h"

// The behaviour most filters share: links stored as weak pointers, requests forwarded, queries answered by the
// destination (or by a neutral value without one). Takes no lock: a filter with state of its own guards it.
class CAudioFilterDefaultImpl : public CAudioFilter {
public:
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    void Detach() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    bool IsSource() override;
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

protected:
    // An expired link counts as absent.
    std::shared_ptr<CAudioFilter> GetDestination() const { return m_destination.lock(); }
    std::shared_ptr<CAudioFilter> GetSource() const { return m_source.lock(); }
    // Hands `buffer` to the destination; without one the buffer is dropped.
    void PushBuffer(const AudioBufferDesc& buffer);

private:
    std::weak_ptr<CAudioFilter> m_destination;
    std::weak_ptr<CAudioFilter> m_source;
};
