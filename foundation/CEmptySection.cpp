/*
 * Returns itself for nested sections through shared_from_this, so an instance must be owned by a
 * shared_ptr; otherwise GetSection throws std::bad_weak_ptr.
 */
#include "foundation/CEmptySection.h"

namespace LNG {

std::wstring CEmptySection::GetText(std::string_view) {
    return {};
}

std::shared_ptr<CSection> CEmptySection::GetSection(std::string_view) {
    return shared_from_this();
}

}  // namespace LNG
