/*
 * Receives remote-control messages without blocking. Poll reads at most one message into m_buffer,
 * and ReadCommand then parses and empties that buffer, so a caller reads the command after each
 * successful Poll, before the next one overwrites it. Without a valid mailslot, Poll counts its
 * calls and now and then tries to create one.
 */
#include "app/remote/SlotMachine.h"

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "platform/ipc/Mailslot.h"

SlotMachine::SlotMachine(CLogger* log) : m_log(log) {
    Create();
}

void SlotMachine::Create() {
    m_mailslot = plat::CreateMailslot(kMailslotName);
}

bool SlotMachine::Poll() {
    if (!m_mailslot.IsValid()) {
        // The first 30 polls only count; the 31st starts the count again and tries. If that works,
        // the same poll goes on to read.
        if (++m_failedPolls == kPollsBetweenCreations) {
            m_failedPolls = 0;
            Create();
        }
        if (!m_mailslot.IsValid()) {
            return false;
        }
    }
    using Result = plat::MailslotMessage::Result;
    // A dropped message leads to another read, so it doesn't hide a good one queued behind it.
    for (;;) {
        plat::MailslotMessage message = plat::ReadMailslot(m_mailslot.Get());
        switch (message.result) {
            case Result::Message:
                m_buffer = std::move(message.bytes);
                return true;
            case Result::Empty:
                return false;
            case Result::ForeignSender:
                Log(m_log, kLogError, L"SlotMachine dropped a message of user %u",
                    static_cast<unsigned>(message.sender));
                break;
            case Result::TooLarge:
                Log(m_log, kLogError, L"SlotMachine dropped a message of %u bytes, more than %u",
                    static_cast<unsigned>(message.size), static_cast<unsigned>(plat::kMailslotMessageLimit));
                break;
            case Result::Failed:
                Log(m_log, kLogError, L"SlotMachine read has failed with %d", message.error);
                return false;
        }
    }
}

std::shared_ptr<CRemoteCommand> SlotMachine::ReadCommand() {
    std::shared_ptr<CRemoteCommand> command = CRemoteCommand::Parse(m_buffer, m_log);
    // Parsing reads straight from the buffer, so it is cleared only afterwards.
    m_buffer.clear();
    return command;
}
