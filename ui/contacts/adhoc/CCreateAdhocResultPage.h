#pragma once

#include "ui/kit/wizards/ResultPage.h"

namespace WIZARDS {

// The ad-hoc wizard's last pages: the failure page shows the refusal's text and leads Back to the setup page with
// the picks as they were; the success page offers Finish.
class CCreateAdhocResultPage : public ResultPage<466, CCreateAdhocResultPage> {
public:
    explicit CCreateAdhocResultPage(bool failure);
};

}  // namespace WIZARDS
