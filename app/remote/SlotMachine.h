#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/remote/CRemoteCommand.h"
#include "platform/kernel/UniqueFd.h"

class CLogger;

// The receiving end of the remote-control mailslot, polled by the main window's one-second tick on the UI thread;
// it never waits. While another instance holds the mailslot, every 31st poll tries to take it over.
class SlotMachine {
public:
    // The mailslot's name, the same for every instance of the program of this user.
    static constexpr const wchar_t* kMailslotName = L"OrvanForTeam_Messages";

    explicit SlotMachine(CLogger* log);

    void Create();
    // True when one message was read; datagrams of another user or beyond the size limit are dropped and logged
    // on the way.
    bool Poll();
    // The message just read as a command; the buffer is emptied.
    std::shared_ptr<CRemoteCommand> ReadCommand();

    bool IsCreated() const { return m_mailslot.IsValid(); }

private:
    static constexpr int kPollsBetweenCreations = 31;

    CLogger* m_log;
    plat::UniqueFd m_mailslot;
    int m_failedPolls = 0;
    std::vector<std::uint8_t> m_buffer;
};
