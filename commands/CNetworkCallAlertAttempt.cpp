/*
 * Fixes the constants that make a content request a call alert, and hands them with the
 * constructor's arguments to the base, which does the work.
 */
#include "commands/CNetworkCallAlertAttempt.h"

// The log formats take their strings in order: one for an unreadable reply, two for an error.
const CNetworkSendContentAttempt::Family CNetworkCallAlertAttempt::kAlert{
    L"NetworkCallAlertAttempt",   20000,  false, L"NCA: failed to parse alert responce from %s",
    L"NCA: %s returned error %s", nullptr};

CNetworkCallAlertAttempt::CNetworkCallAlertAttempt(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                                   std::string body, std::string sendId,
                                                   const CNetworkLocation& location, bool viaAlternate,
                                                   std::vector<std::uint8_t> contentKey)
    : CNetworkSendContentAttempt(kAlert, client, std::move(recipient), std::move(body), std::move(sendId), location,
                                 viaAlternate, std::move(contentKey)) {}
