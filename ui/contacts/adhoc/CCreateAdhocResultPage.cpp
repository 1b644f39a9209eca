/*
 * Picks the wizard's closing texts, failure or success, from a single flag.
 */
#include "ui/contacts/adhoc/CCreateAdhocResultPage.h"

namespace WIZARDS {

CCreateAdhocResultPage::CCreateAdhocResultPage(bool failure)
    : ResultPage(failure, failure ? L"Failure" : L"Success",
                 failure ? L"Conversation update has failed" : L"Conversation update has finished") {}

}  // namespace WIZARDS
