/*
 * Walks a fixed list of child ids with one position, which Next() and Skip() advance and Reset()
 * returns to the start.
 */
#include "ui/kit/accessibility/CSelectionEnum.h"

using namespace plat;

CSelectionEnum* CSelectionEnum::Create(std::vector<LONG> childIds) {
    return new CSelectionEnum(std::move(childIds));
}

HRESULT CSelectionEnum::QueryInterface(IID iid, void** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (iid != IID::IEnumVARIANT && iid != IID::IUnknown) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IEnumVARIANT*>(this);
    return S_OK;
}

ULONG CSelectionEnum::AddRef() {
    return ++m_references;
}

ULONG CSelectionEnum::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CSelectionEnum::Next(ULONG count, VARIANT* values, ULONG* fetched) {
    if (!values) {
        return E_INVALIDARG;
    }
    ULONG given = 0;
    // Ends at the requested count or at the end of the list. With ids 2, 5, 7 and the position at
    // 1, a request for three gives 5 and 7, a fetched count of 2 and S_FALSE.
    for (; given < count && m_position < m_ids.size(); ++given, ++m_position) {
        values[given] = VariantI4(m_ids[m_position]);
    }
    if (fetched) {
        *fetched = given;
    }
    return given == count ? S_OK : S_FALSE;
}

HRESULT CSelectionEnum::Skip(ULONG count) {
    // Cannot wrap below zero, because the position never passes the end: Next() stops there and
    // the minimum below keeps to it.
    const std::size_t left = m_ids.size() - m_position;
    m_position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT CSelectionEnum::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT CSelectionEnum::Clone(IEnumVARIANT** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = Create(m_ids);
    return S_OK;
}
