#pragma once

#include "ui/kit/wizards/ResultPage.h"

namespace WIZARDS {

// The configuration wizard's last pages: the failure page shows what went wrong and leads Back to the first page;
// the success page offers Finish.
class CDownloadConfigResultPage : public ResultPage<463, CDownloadConfigResultPage> {
public:
    explicit CDownloadConfigResultPage(bool failure);
};

}  // namespace WIZARDS
