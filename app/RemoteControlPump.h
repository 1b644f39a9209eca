#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/remote/SlotMachine.h"
#include "app/robo/CRoboCommandBase.h"
#include "platform/ui/Messages.h"

class CClient;
class CLogger;

// Remote control as both frames' one-second ticks drive it: the mailslot receiver, a command that no running
// instance received, the current scripted command and the queue of those waiting behind it, and what the
// controller tells the current command from other threads.
//
// Threads: Tick and TakeEvents run on the UI thread; Post on any thread, which hands the event to the UI thread
// through the window's message.
class RemoteControlPump {
public:
    using Event = std::function<void(CRoboCommandBase&)>;

    RemoteControlPump(CClient& client, CLogger* log);
    ~RemoteControlPump();
    RemoteControlPump(const RemoteControlPump&) = delete;
    RemoteControlPump& operator=(const RemoteControlPump&) = delete;

    // Run first, once the tick creates the receiver.
    void SetPendingCommand(std::string command) { m_pendingCommand = std::move(command); }
    // Where Post hands its events to: `message` posted to `window`; null drops them.
    void SetWindow(plat::HWND window, plat::UINT message);

    // The remote-control steps of the tick: the receiver, the pending command, the queue and the current command.
    void Tick();
    void Post(Event event);
    // The window's `message`: the posted events reach the current command.
    void TakeEvents();

private:
    void ReleaseFinishedCommand();

    CClient& m_client;
    CLogger* m_log;
    std::unique_ptr<SlotMachine> m_slotMachine;
    std::string m_pendingCommand;
    std::unique_ptr<CRoboCommandBase> m_currentCommand;
    std::deque<std::unique_ptr<CRoboCommandBase>> m_queuedCommands;
    std::mutex m_eventLock;
    std::deque<Event> m_events;
    plat::HWND m_window = nullptr;
    plat::UINT m_message = 0;
};
