/*
 * Passes buffers, headers, flushes and resets on to every destination in a set, and takes answers
 * that have a single value, such as the packet duration, from one primary destination. Demand and
 * buffered amounts are combined over the whole set. The source is handed to the destinations and
 * also remembered, because Pull goes straight to it. Stop reports the voice messages to the
 * service if the primary wants that, then empties the set, so the next transmission has to add its
 * destinations again.
 */
#include "audio/CAudioSplitter.h"

#include "audio/IVoiceMessageNode.h"
#include "foundation/RequiredServices.h"

namespace {

// Null for a filter that is no voice message and for an empty pointer, so Stop can pass m_primary
// without testing it.
IVoiceMessageNode* AsVoiceMessage(const std::shared_ptr<CAudioFilter>& filter) {
    return dynamic_cast<IVoiceMessageNode*>(filter.get());
}

}  // namespace

CAudioSplitter::CAudioSplitter(Services services) : m_services(std::move(services)) {
    foundation::RequireServices(static_cast<bool>(m_services.onSingleMessageOutEnd), "CAudioSplitter");
}

void CAudioSplitter::AddDestination(const std::shared_ptr<CAudioFilter>& filter) {
    if (!filter) {
        return;
    }
    // Has to be tested before the insert, after which the set is never empty.
    if (m_destinations.empty()) {
        m_primary = filter;
    }
    m_destinations.insert(filter);
}

void CAudioSplitter::RemoveDestination(const std::shared_ptr<CAudioFilter>& filter) {
    m_destinations.erase(filter);
    if (filter == m_primary) {
        m_primary = m_destinations.empty() ? nullptr : *m_destinations.begin();
    }
    if (m_destinations.empty()) {
        m_chain.reset();
    }
}

std::shared_ptr<CAudioChain> CAudioSplitter::CreateChain(const CAudioFormat& format) {
    auto chain = std::make_shared<CAudioChain>(format);
    // Reaches only the destinations present now, so they have to be added first. The splitter's
    // own reference to the chain is weak and does not keep it alive.
    for (const auto& destination : Destinations()) {
        if (auto* message = AsVoiceMessage(destination)) {
            message->SetChain(chain);
        }
    }
    m_chain = chain;
    return chain;
}

bool CAudioSplitter::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat*) {
    AddDestination(destination.lock());
    m_started = true;
    return true;
}

void CAudioSplitter::Stop() {
    // m_started begins true, so a splitter that was given destinations without Start can still be
    // stopped. The flag falls before the callbacks run, so a Stop from inside one returns here and
    // no message is told twice.
    if (!m_started) {
        return;
    }
    m_started = false;
    auto* primary = AsVoiceMessage(m_primary);
    if (primary != nullptr && primary->WantsEndNotification()) {
        for (const auto& destination : Destinations()) {
            if (AsVoiceMessage(destination) != nullptr) {
                m_services.onSingleMessageOutEnd(destination);
            }
        }
    }
    m_destinations.clear();
    m_primary.reset();
}

void CAudioSplitter::Detach() {
    Stop();
}

void CAudioSplitter::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    AddDestination(destination.lock());
}

bool CAudioSplitter::IsSource() {
    return false;
}

void CAudioSplitter::ProcessBuffer(AudioBufferDesc buffer) {
    for (const auto& destination : Destinations()) {
        destination->ProcessBuffer(buffer);
    }
}

void CAudioSplitter::ReservedHook() {}

void CAudioSplitter::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    m_source = source;
    for (const auto& destination : Destinations()) {
        destination->SetSource(source);
    }
}

void CAudioSplitter::Flush() {
    for (const auto& destination : Destinations()) {
        destination->Flush();
    }
}

void CAudioSplitter::Reset() {
    for (const auto& destination : Destinations()) {
        destination->Reset();
    }
}

bool CAudioSplitter::IsReady() {
    return true;
}

void CAudioSplitter::Pull() {
    if (auto source = m_source.lock()) {
        source->Pull();
    }
}

int CAudioSplitter::ReservedQuery() {
    return 0;
}

bool CAudioSplitter::NeedsData() {
    // One destination that needs nothing is enough to answer false; an empty set answers true.
    for (const auto& destination : Destinations()) {
        if (!destination->NeedsData()) {
            return false;
        }
    }
    return true;
}

int CAudioSplitter::GetBuffered() {
    int buffered = 0;
    for (const auto& destination : Destinations()) {
        buffered += destination->GetBuffered();
    }
    return buffered;
}

void CAudioSplitter::SetHeader(const AudioHeaderDesc& header) {
    for (const auto& destination : Destinations()) {
        destination->SetHeader(header);
    }
}

AudioHeaderDesc CAudioSplitter::GetHeader() {
    return m_primary ? m_primary->GetHeader() : AudioHeaderDesc();
}

std::uint32_t CAudioSplitter::GetPacketDuration() {
    return m_primary ? m_primary->GetPacketDuration() : 0;
}

int CAudioSplitter::GetPrefill() {
    return m_primary ? m_primary->GetPrefill() : 0;
}

void CAudioSplitter::SetJitterMode(bool on) {
    if (m_primary) {
        m_primary->SetJitterMode(on);
    }
}

int CAudioSplitter::GetPacketCount() {
    return m_primary ? m_primary->GetPacketCount() : 0;
}

std::vector<std::shared_ptr<CAudioFilter>> CAudioSplitter::Destinations() const {
    // The copied pointers keep each destination alive until the caller's loop ends, so one removed
    // in mid-loop still gets that call.
    return {m_destinations.begin(), m_destinations.end()};
}
