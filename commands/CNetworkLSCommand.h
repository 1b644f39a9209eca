#pragma once

#include <memory>
#include <utility>

#include "commands/CNetworkLSCommandArg.h"
#include "commands/CNetworkLSCommandArg2.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkMessagePoster.h"

// A request for the load servers, made from an argument record whose address a poster sets before it makes a fresh
// request of the same content for each server it tries (`Command` is the request's own class, made from the record
// and a completion callback). Copied records keep the values they were made with.
template <class Command, class Args>
class LoadServerCommand : public CNetworkJobWithCB {
public:
    using Arguments = Args;

    LoadServerCommand(const Args& args, std::unique_ptr<IConsequence> callback)
        : CNetworkJobWithCB(std::move(callback)), m_args(args) {}

    // What the poster uses.
    void SetServerAddress(const CNetworkLocation& address) { m_args.SetAddress(address); }
    const CNetworkLocation& ServerAddress() const { return m_args.GetAddress(); }
    std::shared_ptr<Command> Copy(std::unique_ptr<IConsequence> callback) const {
        return std::make_shared<Command>(m_args, std::move(callback));
    }

protected:
    const Args& GetArgs() const { return m_args; }
    CClient* GetClient() const { return m_args.GetClient(); }
    // Ends a request that blocked its step with `code`, unless its owner cancelled it meanwhile and so heard its end
    // already.
    void FinishUnlessCancelled(int code) {
        if (!IsCancelled()) {
            Finish(code);
        }
    }

private:
    Args m_args;
};

// A load-server request of a channel, and one of a channel name and a flag.
template <class Command>
using CNetworkLSCommand = LoadServerCommand<Command, CNetworkLSCommandArg>;
template <class Command>
using CNetworkLSCommand2 = LoadServerCommand<Command, CNetworkLSCommandArg2>;

namespace commands {

// The poster that sends a request of type `Command`, made from `args`, to the load servers in turn; `callback` (may
// be null) hears the poster's own end. The caller posts it to the network job runner.
template <class Command>
std::shared_ptr<CNetworkMessagePoster<Command>> MakeLoadServerPoster(const typename Command::Arguments& args,
                                                                     std::unique_ptr<IConsequence> callback) {
    return std::make_shared<CNetworkMessagePoster<Command>>(args.GetClient(), std::make_shared<Command>(args, nullptr),
                                                            std::move(callback));
}

}  // namespace commands
