#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/CodecSettings.h"

class CAudioFilterInflateBase;
class CClient;
class CJitterBuffersManager;
class CUserSettings;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {
class CMessageIn;
}

namespace controller {

// The codec filters of the voice chains: which encoder a group of recipients can all decode and how it runs, and
// which decoder an incoming message names. The controller owns one; it reads the own rank and the settings through
// the controller at each call. Called on the thread that builds a chain (the UI thread for outgoing voice, the
// link's receiving thread for incoming voice); it keeps no state between calls.
class CodecFactory {
public:
    using Recipients = std::vector<std::shared_ptr<BUDDY_::CItem>>;

    // The refusal of a message whose codec no decoder here plays.
    static constexpr const char* kNotImplemented = "not implemented";

    // `forcedRank` is the controller's rank override (100 with "ForceHQVR", else 0), which a change of the settings
    // sets again: while set, recipients do not lower the rank. It outlives the factory.
    CodecFactory(CClient* controller, std::shared_ptr<CJitterBuffersManager> jitter,
                 const std::atomic<int>& forcedRank);
    // A number would be a temporary the factory outlives.
    CodecFactory(CClient* controller, std::shared_ptr<CJitterBuffersManager> jitter,
                 std::atomic<int>&& forcedRank) = delete;

    // The rate in Hz a chain of quality `rank` captures at.
    std::uint32_t GetCodecSampleRate(int rank) const;
    // A configured encoder for all of `recipients`; empty when they share no codec.
    std::shared_ptr<CAudioFilterInflateBase> CreateEncoder(const Recipients& recipients) const;
    // Attaches the decoder of the message's codec to it; returns "" or, attaching nothing, `kNotImplemented`.
    std::string CreateDecoder(const std::shared_ptr<MESSAGING::CMessageIn>& message) const;

private:
    CClient* m_controller;
    std::shared_ptr<CJitterBuffersManager> m_jitter;
    const std::atomic<int>& m_forcedRank;
};

// The copy of the store's codec values an encoder is configured with.
CodecSettings ReadCodecSettings(const CUserSettings& store);

}  // namespace controller
