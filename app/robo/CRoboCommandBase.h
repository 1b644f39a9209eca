#pragma once

#include <memory>
#include <string>

class CClient;

namespace BUDDY_ {
class CItem;
}
namespace MESSAGING {
class CMessageOut;
}

// One remote-control command carried out against the running client the way a user would, stepped on the UI thread
// by the one-second tick until it is done.
class CRoboCommandBase {
public:
    enum State { kWaiting = 0, kSigningIn = 1, kConnecting = 2, kHandshaking = 3, kUploading = 4, kDone = 5 };

    explicit CRoboCommandBase(CClient* client) : m_client(client) {}
    virtual ~CRoboCommandBase() = default;
    CRoboCommandBase(const CRoboCommandBase&) = delete;
    CRoboCommandBase& operator=(const CRoboCommandBase&) = delete;

    virtual void Step() = 0;
    virtual void OnMessageConnected(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void OnConnectRefused(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& reason) = 0;
    virtual void OnMessageInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                      const std::wstring& talker) = 0;
    virtual void WriteStatisticsLog() = 0;
    virtual bool IsStatusCommand() const { return false; }

    int GetState() const { return m_state; }
    bool IsSucceeded() const { return m_success; }
    const std::wstring& GetErrorText() const { return m_error; }

protected:
    int m_state = kWaiting;
    CClient* const m_client;
    std::shared_ptr<BUDDY_::CItem> m_target;
    std::wstring m_error;
    bool m_success = false;
};
