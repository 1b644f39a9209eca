#pragma once

#include "net/CNetworkJobWithCB.h"

namespace NDetail {

// A finished job that only carries a result code: it stands in for an exchange when the exchange's end is told.
class CErrCode : public CNetworkJobWithCB {
public:
    explicit CErrCode(int code);

    void Step() override {}
};

}  // namespace NDetail
