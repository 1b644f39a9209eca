#pragma once

#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/dialogs/CSmallIconDlgBase.h"

// A small message dialog made from the in-memory copy of dialog resource N.
template <plat::WORD N>
class CSmallIconDlg : public CSmallIconDlgBase {
public:
    static constexpr plat::WORD IDD = N;

    using CSmallIconDlgBase::CSmallIconDlgBase;

    // Modal over `owner`: the id of the button that closed it, -1 when it could not be made.
    plat::INT_PTR DoModal(plat::HWND owner = plat::GetActiveWindow()) {
        return m_template.IsValid() ? DoModalIndirect(m_template.Get(), owner) : -1;
    }
    // Modeless; null when it could not be made.
    plat::HWND Create(plat::HWND owner) { return m_template.IsValid() ? CreateIndirect(m_template.Get(), owner) : nullptr; }

private:
    CDlgTemplate<N> m_template;
};
