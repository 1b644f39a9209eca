#pragma once

#include <functional>
#include <optional>
#include <string>

class CLogger;
class SingleInstance;

// The single-instance check of a start that may hold a remote-control command no instance received while it
// waited (`pendingCommand`, empty for none). The instance that such a start had started for its command may come
// up after that wait and win the check: the command is then handed to that instance's mailslot, which it creates
// on its first tick, so that the command is neither lost nor run twice. Should that instance end before it
// listens, this start takes its place and runs the command itself; an exit request ends the wait and the start.
//
// The exit code of a start that ends (0, or 1 when the command did not reach the running instance whole); none
// when this start runs as the instance.
std::optional<int> CheckRunningInstance(SingleInstance& singleInstance, const std::wstring& networkName,
                                        bool allowMultipleInstances, const std::string& pendingCommand,
                                        const std::function<bool()>& exitRequested, CLogger* log);
