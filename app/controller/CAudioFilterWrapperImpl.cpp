/*
 * Relays each filter call to whatever inner filter is set at that moment. Pass serves the calls
 * without an answer, and Forward those with one, its first argument being the answer of an empty
 * node. Both take a shared pointer from GetInner, so the mutex guards the pointer alone, and a
 * filter replaced during a call lives until that call returns. Nothing passed through is
 * remembered for a filter set later.
 */
#include "app/controller/CAudioFilterWrapperImpl.h"

#include <utility>

namespace controller {

CAudioFilterWrapperImpl::CAudioFilterWrapperImpl(std::shared_ptr<CAudioFilter> inner) : m_inner(std::move(inner)) {}

// Swaps the pointer and no more: the old filter is not stopped here, nor is the new one started or
// given a destination or source.
void CAudioFilterWrapperImpl::SetInner(std::shared_ptr<CAudioFilter> inner) {
    // Declared before the lock because locals are destroyed in reverse order: the mutex is free
    // again by the time this pointer lets go of the old filter.
    std::shared_ptr<CAudioFilter> previous;
    std::lock_guard lock(m_mutex);
    // The previous filter is released after the lock: its destructor may end a thread that calls back here.
    previous = std::exchange(m_inner, std::move(inner));
}

std::shared_ptr<CAudioFilter> CAudioFilterWrapperImpl::GetInner() const {
    std::lock_guard lock(m_mutex);
    return m_inner;
}

bool CAudioFilterWrapperImpl::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    return Forward(false, [&](CAudioFilter& inner) { return inner.Start(destination, format); });
}

void CAudioFilterWrapperImpl::Stop() {
    Pass([](CAudioFilter& inner) { inner.Stop(); });
}

void CAudioFilterWrapperImpl::Detach() {
    Pass([](CAudioFilter& inner) { inner.Detach(); });
}

void CAudioFilterWrapperImpl::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    Pass([&](CAudioFilter& inner) { inner.SetDestination(destination); });
}

bool CAudioFilterWrapperImpl::IsSource() {
    return Forward(false, [](CAudioFilter& inner) { return inner.IsSource(); });
}

void CAudioFilterWrapperImpl::ProcessBuffer(AudioBufferDesc buffer) {
    Pass([&](CAudioFilter& inner) { inner.ProcessBuffer(std::move(buffer)); });
}

void CAudioFilterWrapperImpl::ReservedHook() {
    Pass([](CAudioFilter& inner) { inner.ReservedHook(); });
}

void CAudioFilterWrapperImpl::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    Pass([&](CAudioFilter& inner) { inner.SetSource(source); });
}

void CAudioFilterWrapperImpl::Flush() {
    Pass([](CAudioFilter& inner) { inner.Flush(); });
}

void CAudioFilterWrapperImpl::Reset() {
    Pass([](CAudioFilter& inner) { inner.Reset(); });
}

// The answer belongs to the filter of this one call; after a SetInner on another thread the next
// query may reach a different filter.
bool CAudioFilterWrapperImpl::IsReady() {
    return Forward(false, [](CAudioFilter& inner) { return inner.IsReady(); });
}

void CAudioFilterWrapperImpl::Pull() {
    Pass([](CAudioFilter& inner) { inner.Pull(); });
}

int CAudioFilterWrapperImpl::ReservedQuery() {
    return Forward(0, [](CAudioFilter& inner) { return inner.ReservedQuery(); });
}

// The one query whose empty answer is true: without a filter the node still asks for data, and
// ProcessBuffer then drops it.
bool CAudioFilterWrapperImpl::NeedsData() {
    return Forward(true, [](CAudioFilter& inner) { return inner.NeedsData(); });
}

int CAudioFilterWrapperImpl::GetBuffered() {
    return Forward(0, [](CAudioFilter& inner) { return inner.GetBuffered(); });
}

void CAudioFilterWrapperImpl::SetHeader(const AudioHeaderDesc& header) {
    Pass([&](CAudioFilter& inner) { inner.SetHeader(header); });
}

// An empty node answers with a default header, not with one handed to SetHeader earlier.
AudioHeaderDesc CAudioFilterWrapperImpl::GetHeader() {
    return Forward(AudioHeaderDesc{}, [](CAudioFilter& inner) { return inner.GetHeader(); });
}

// The typed zero sets Forward's result type; a plain 0 would make it int and pass the duration
// through a signed value.
std::uint32_t CAudioFilterWrapperImpl::GetPacketDuration() {
    return Forward(std::uint32_t{0}, [](CAudioFilter& inner) { return inner.GetPacketDuration(); });
}

int CAudioFilterWrapperImpl::GetPrefill() {
    return Forward(0, [](CAudioFilter& inner) { return inner.GetPrefill(); });
}

void CAudioFilterWrapperImpl::SetJitterMode(bool on) {
    Pass([&](CAudioFilter& inner) { inner.SetJitterMode(on); });
}

int CAudioFilterWrapperImpl::GetPacketCount() {
    return Forward(0, [](CAudioFilter& inner) { return inner.GetPacketCount(); });
}

}  // namespace controller
