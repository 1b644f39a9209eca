/*
 * One class serves both outcomes: the failure flag picks title and subtitle and goes on to
 * ResultPage.
 */
#include "ui/dialogs/wizards/CDownloadConfigResultPage.h"

namespace WIZARDS {

CDownloadConfigResultPage::CDownloadConfigResultPage(bool failure)
    : ResultPage(failure, failure ? L"Failure" : L"Success",
                 failure ? L"Configuration procedure has failed" : L"Configuration procedure has finished") {}

}  // namespace WIZARDS
