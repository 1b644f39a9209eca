#pragma once

#include <memory>
#include <string>

#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The emergencies running on the network as the service keeps them, on the supernode's host: the start and the
// locations pushed for each, until its end, answered to "get_emergencies" as the channel's recent commands (each
// with "to" naming the channel), in the name of the network's dispatch account. Any thread.
class RunningEmergencies {
public:
    // Registers the handler on `host`; `config` must outlive it.
    RunningEmergencies(ServiceHost& host, const ServiceConfig& config);

    // A command the dispatch account pushed in a channel's name ("channel"): "emergency_start" and "send_location"
    // with an "emergency_id" are kept, "emergency_end" drops that emergency's commands; others are ignored.
    void Note(const std::string& body);

private:
    class Record;

    std::shared_ptr<Record> m_record;
};

}  // namespace test
