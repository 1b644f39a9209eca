/*
 * Takes remote commands from the receiver and runs them one at a time, the rest waiting in arrival
 * order. Tick reads at most one command, steps the current one and lets go of it once it is done.
 * Events from other threads pass through a locked deque that TakeEvents empties; the commands
 * themselves have no lock and belong to the UI thread.
 */
#include "app/RemoteControlPump.h"

#include <span>

#include "app/remote/CRemoteCommand.h"
#include "app/robo/CRoboCommand.h"
#include "client/CClient.h"
#include "platform/ui/MessageQueue.h"

RemoteControlPump::RemoteControlPump(CClient& client, CLogger* log) : m_client(client), m_log(log) {}

RemoteControlPump::~RemoteControlPump() = default;

void RemoteControlPump::SetWindow(plat::HWND window, plat::UINT message) {
    std::lock_guard lock(m_eventLock);
    m_window = window;
    m_message = message;
}

void RemoteControlPump::Tick() {
    // The first tick makes the receiver and turns the pending text into the current command, so a
    // command received in that same tick queues behind it.
    if (!m_slotMachine) {
        m_slotMachine = std::make_unique<SlotMachine>(m_log);
        if (!m_pendingCommand.empty()) {
            const std::string text = std::exchange(m_pendingCommand, {});
            const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            m_currentCommand = std::make_unique<CRoboCommand>(&m_client, CRemoteCommand::Parse(bytes, m_log));
        }
    }
    if (m_slotMachine->Poll()) {
        if (auto command = m_slotMachine->ReadCommand(); command->valid) {
            auto robo = std::make_unique<CRoboCommand>(&m_client, std::move(command));
            if (m_currentCommand) {
                m_queuedCommands.push_back(std::move(robo));
            } else {
                m_currentCommand = std::move(robo);
            }
        }
    }
    if (m_currentCommand) {
        m_currentCommand->Step();
    }
    ReleaseFinishedCommand();
}

// A finished command leaves its result line and the next one waits for the next tick.
void RemoteControlPump::ReleaseFinishedCommand() {
    if (m_currentCommand && m_currentCommand->GetState() == CRoboCommandBase::kDone) {
        if (!m_currentCommand->IsSucceeded()) {
            m_client.PlayNotificationSound(4);
        }
        m_currentCommand->WriteStatisticsLog();
        m_currentCommand.reset();
    }
    if (!m_currentCommand && !m_queuedCommands.empty()) {
        m_currentCommand = std::move(m_queuedCommands.front());
        m_queuedCommands.pop_front();
    }
}

void RemoteControlPump::Post(Event event) {
    // Held over both the push and the post, so once SetWindow(nullptr) has returned no further
    // event is queued for the old window.
    std::lock_guard lock(m_eventLock);
    if (m_window == nullptr) {
        return;
    }
    m_events.push_back(std::move(event));
    plat::PostMessage(m_window, m_message, 0, 0);
}

void RemoteControlPump::TakeEvents() {
    std::deque<Event> events;
    {
        std::lock_guard lock(m_eventLock);
        // Swapped out so that the events run without the lock; one that calls Post would otherwise
        // lock the same mutex twice.
        events.swap(m_events);
    }
    for (const auto& event : events) {
        // Checked before each event, since an earlier one may have finished the command; an event
        // that finds no running command is dropped.
        if (m_currentCommand && m_currentCommand->GetState() != CRoboCommandBase::kDone) {
            event(*m_currentCommand);
        }
    }
    ReleaseFinishedCommand();
}
