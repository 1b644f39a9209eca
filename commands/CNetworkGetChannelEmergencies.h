#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "commands/CNetworkSubscribeBase2.h"

// Fetches the emergencies that run in a channel. The job keeps its own copy of the reply's "emergencies", so that
// the completion callback, and anyone holding the job after it, reads a value that lives as long as the job.
class CNetworkGetChannelEmergencies : public CNetworkSubscribeBase2 {
public:
    CNetworkGetChannelEmergencies(CClient* client, const std::wstring& channelName,
                                  std::unique_ptr<IConsequence> callback);

    // The successful reply's "emergencies"; null before it and when the reply had none.
    const Json::Value& GetEmergencies() const { return m_emergencies; }

private:
    void OnSuccess(const Json::Value& reply) override;

    Json::Value m_emergencies;
};
