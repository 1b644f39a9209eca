/*
 * Gives filters their default behaviour: whatever one does not handle itself goes to its
 * neighbour. Requests and queries run downstream through the destination until a filter overrides
 * them, and at the end of the chain a fixed answer is returned. Pull goes the other way, through
 * the source link that SetSource spreads. Derived filters do their work in ProcessBuffer and hand
 * on the result with PushBuffer.
 */
#include "audio/CAudioFilterDefaultImpl.h"

bool CAudioFilterDefaultImpl::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat*) {
    m_destination = destination;
    return true;
}

// Only the downstream link is cut; the source link stays.
void CAudioFilterDefaultImpl::Stop() {
    m_destination.reset();
}

void CAudioFilterDefaultImpl::Detach() {
    // Stop is virtual, so detaching also runs a derived filter's own clean-up, such as releasing
    // its encoder.
    Stop();
}

void CAudioFilterDefaultImpl::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    m_destination = destination;
}

bool CAudioFilterDefaultImpl::IsSource() {
    return false;
}

void CAudioFilterDefaultImpl::ReservedHook() {}

// The same source is passed down the whole chain, but only along links that exist at the time, so
// destinations must be set first.
void CAudioFilterDefaultImpl::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    m_source = source;
    if (auto destination = GetDestination()) {
        destination->SetSource(source);
    }
}

void CAudioFilterDefaultImpl::Flush() {
    if (auto destination = GetDestination()) {
        destination->Flush();
    }
}

void CAudioFilterDefaultImpl::Reset() {
    if (auto destination = GetDestination()) {
        destination->Reset();
    }
}

bool CAudioFilterDefaultImpl::IsReady() {
    return true;
}

// Goes straight to the source, not to the next filter upstream. A filter that is its own source
// must override this, or the call would repeat without end.
void CAudioFilterDefaultImpl::Pull() {
    if (auto source = GetSource()) {
        source->Pull();
    }
}

int CAudioFilterDefaultImpl::ReservedQuery() {
    return 0;
}

bool CAudioFilterDefaultImpl::NeedsData() {
    auto destination = GetDestination();
    // With nothing downstream the answer is true, so the upstream side is not held back.
    return destination ? destination->NeedsData() : true;
}

int CAudioFilterDefaultImpl::GetBuffered() {
    auto destination = GetDestination();
    return destination ? destination->GetBuffered() : 0;
}

void CAudioFilterDefaultImpl::SetHeader(const AudioHeaderDesc& header) {
    if (auto destination = GetDestination()) {
        destination->SetHeader(header);
    }
}

AudioHeaderDesc CAudioFilterDefaultImpl::GetHeader() {
    auto destination = GetDestination();
    return destination ? destination->GetHeader() : AudioHeaderDesc();
}

std::uint32_t CAudioFilterDefaultImpl::GetPacketDuration() {
    auto destination = GetDestination();
    return destination ? destination->GetPacketDuration() : 0;
}

int CAudioFilterDefaultImpl::GetPrefill() {
    auto destination = GetDestination();
    return destination ? destination->GetPrefill() : 0;
}

void CAudioFilterDefaultImpl::SetJitterMode(bool on) {
    if (auto destination = GetDestination()) {
        destination->SetJitterMode(on);
    }
}

int CAudioFilterDefaultImpl::GetPacketCount() {
    auto destination = GetDestination();
    return destination ? destination->GetPacketCount() : 0;
}

// The descriptor is passed on by value, so a receiver may change its fields without affecting the
// caller's, but the payload is shared and changes in place show everywhere. Without a destination
// the buffer is dropped.
void CAudioFilterDefaultImpl::PushBuffer(const AudioBufferDesc& buffer) {
    if (auto destination = GetDestination()) {
        destination->ProcessBuffer(buffer);
    }
}
