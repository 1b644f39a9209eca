/*
 * Keeps four conditions as bits of one atomic word and tells the owner when the set becomes
 * complete or stops being so. The setters all go through Set, which compares the word before and
 * after its own change.
 */
#include "foundation/CConditionGate.h"

#include "client/CClient.h"

namespace {

constexpr unsigned kCondition1 = 1u << 0;
constexpr unsigned kCondition2 = 1u << 1;
constexpr unsigned kCondition3 = 1u << 2;
constexpr unsigned kCondition4 = 1u << 3;
constexpr unsigned kAll = kCondition1 | kCondition2 | kCondition3 | kCondition4;

}  // namespace

// Calls the owner at once, so the pointer must already be usable. At most bits 2 and 4 are set
// here, giving 6 and not 15, so construction never triggers StartRecording.
CConditionGate::CConditionGate(CClient* owner) : m_owner(owner), m_conditions(kCondition2) {
    if (m_owner->IsGatewayMode()) {
        SetCondition3(true);
    }
}

bool CConditionGate::IsOpen() const {
    return m_conditions.load() == kAll;
}

void CConditionGate::SetCondition1(bool value) {
    Set(kCondition1, value);
}

void CConditionGate::SetCondition2(bool value) {
    Set(kCondition2, value);
}

void CConditionGate::SetCondition3(bool value) {
    if (!value && m_owner->IsGatewayMode()) {
        return;
    }
    Set(kCondition3, value);
}

void CConditionGate::SetCondition4(bool value) {
    Set(kCondition4, value);
}

void CConditionGate::Set(unsigned bit, bool value) {
    // The atomic call returns the word just before this change, and the new word is computed from
    // it; loading it again could mix in another thread's change. Setting bit 8 on 7 gives 15 and
    // reports an opening; setting it again goes from 15 to 15 and reports nothing.
    const unsigned before = value ? m_conditions.fetch_or(bit) : m_conditions.fetch_and(~bit);
    const unsigned after = value ? before | bit : before & ~bit;
    const bool wasOpen = before == kAll;
    const bool isOpen = after == kAll;
    if (wasOpen != isOpen) {
        m_owner->StartRecording(isOpen);
    }
}
