#pragma once

namespace NPred {

// The base of the filter predicates that narrow what a list shows.
class CFilterItem {
public:
    virtual ~CFilterItem() = default;
};

}  // namespace NPred
