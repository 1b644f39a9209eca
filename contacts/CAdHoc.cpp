#include "contacts/CAdHoc.h"

#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/Wildcard.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

CAdHoc::CAdHoc(std::wstring id, ModelLock lock) : CChannel(std::move(id), kOwnerRole, std::move(lock)) {
    UpdateKey();
}

std::wstring CAdHoc::GetDisplayName() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return ProfileFullNameLocked().empty() ? m_defaultName : ProfileFullNameLocked();
}

int CAdHoc::GetStatus() const {
    return GetStatusCode() == kStatusOnline ? 7 : 9;
}

void CAdHoc::UpdateKey() {
    SetKey(WideToUtf8(GetName()));
}

bool CAdHoc::CanReceive(int) const {
    return GetStatusCode() == kStatusOnline;
}

bool CAdHoc::MatchesSearchText(std::wstring_view text) const {
    return MatchFilterNoCase(GetDisplayName(), text);
}

void CAdHoc::SetDefaultName(std::wstring name) {
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        m_defaultName = std::move(name);
    }
    UpdateSortKey();
}

}  // namespace BUDDY_
