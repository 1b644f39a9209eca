#pragma once

#include <atomic>
#include <vector>

#include "platform/ui/Accessibility.h"

// The selected children of a proxy, enumerated as VT_I4 child ids.
class CSelectionEnum : public plat::IEnumVARIANT {
public:
    // With one reference, the caller's.
    static CSelectionEnum* Create(std::vector<plat::LONG> childIds);

    plat::HRESULT QueryInterface(plat::IID iid, void** out) override;
    plat::ULONG AddRef() override;
    plat::ULONG Release() override;
    // Up to `count` ids from the position; S_FALSE when fewer were left.
    plat::HRESULT Next(plat::ULONG count, plat::VARIANT* values, plat::ULONG* fetched) override;
    plat::HRESULT Skip(plat::ULONG count) override;
    plat::HRESULT Reset() override;
    // The same ids from the start.
    plat::HRESULT Clone(plat::IEnumVARIANT** out) override;

private:
    explicit CSelectionEnum(std::vector<plat::LONG> childIds) : m_ids(std::move(childIds)) {}
    virtual ~CSelectionEnum() = default;

    std::atomic<plat::ULONG> m_references{1};
    std::vector<plat::LONG> m_ids;
    std::size_t m_position = 0;
};
