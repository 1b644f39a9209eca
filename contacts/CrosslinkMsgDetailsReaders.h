#pragma once

#include <json/value.h>

#include <memory>

class CCrosslinkManager;
class CCrosslinkMsgDetails;

// The details of a message that came through a cross-network link, from an incoming message's "crosslink",
// "original_sender", "company_name" and "company_logo"; a company name or logo that the message lacks is taken
// from the link the manager knows by that id. Empty without a non-empty "crosslink" string. `manager` may be null.
std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromMessage(const Json::Value& message,
                                                                     const CCrosslinkManager* manager);
// The same from a history item's "csid", "csos", "cscn" and "cscl", without a manager.
std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromShortKeys(const Json::Value& object);
