/*
 * Finishes the job during construction: 0 goes through FinishOk, another code through Finish.
 */
#include "commands/CErrCode.h"

namespace NDetail {

CErrCode::CErrCode(int code) : CNetworkJobWithCB(nullptr) {
    if (code == 0) {
        FinishOk();
    } else {
        Finish(code);
    }
}

}  // namespace NDetail
