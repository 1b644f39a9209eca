#pragma once

#include <memory>
#include <mutex>

#include "audio/CAudioFilter.h"

namespace controller {

// A node of a capture chain that stands in for a filter which may come or go while the chain runs: every operation
// goes to the inner filter when there is one. Without one the node is an empty end: it does not start, is not
// ready, holds nothing, wants data, and drops what it is handed. The inner filter may be replaced on any thread.
class CAudioFilterWrapperImpl : public CAudioFilter {
public:
    explicit CAudioFilterWrapperImpl(std::shared_ptr<CAudioFilter> inner = {});

    void SetInner(std::shared_ptr<CAudioFilter> inner);
    std::shared_ptr<CAudioFilter> GetInner() const;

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
    // The inner filter's answer, or `absent` without one; the call runs outside the lock.
    template <class Result, class Call>
    Result Forward(Result absent, Call call) {
        const auto inner = GetInner();
        return inner ? call(*inner) : absent;
    }

    template <class Call>
    void Pass(Call call) {
        if (const auto inner = GetInner()) {
            call(*inner);
        }
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<CAudioFilter> m_inner;
};

}  // namespace controller
