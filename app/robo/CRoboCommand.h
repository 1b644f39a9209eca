#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/robo/CRoboCommandBase.h"
#include "platform/kernel/Time.h"
#include "platform/kernel/UniqueFd.h"

class CAudioSourceFileWin32;
class CNetworkStatusUpdate;
class COutgoingSharedImage;
class CRemoteCommand;
class IPostage;

// A scripted command: signs in when it must (with the saved account), finds its target, waits until the target can
// be reached, sends a voice message from a sound file, a call alert, a text or a location, or sets the user's
// status, or shares a picture, waits for the outcome within its limits and appends one result line to the command's
// statistics log. Everything runs on the UI thread; a content item's delivery, which ends on the job runner's thread,
// is read at the next step.
class CRoboCommand : public CRoboCommandBase {
public:
    // What a content item's delivery came to, written by its completion and read by the steps.
    enum class Delivery : int { Pending, Delivered, Failed };

    CRoboCommand(CClient* client, std::shared_ptr<CRemoteCommand> command);
    ~CRoboCommand() override;

    void Step() override;
    void OnMessageConnected(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OnConnectRefused(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& reason) override;
    void OnMessageInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                              const std::wstring& talker) override;
    void WriteStatisticsLog() override;
    bool IsStatusCommand() const override;

    void Finish(const std::wstring& text, bool withTarget);
    // A call alert, text or location item ended: delivered, or not, for an item of `kind` (2, 16 or 8).
    void OnContentDelivered(bool delivered, int kind);

private:
    enum class Upload { None, Voice, Image, Status, Content };

    bool CheckTimeout();
    void StepPhase();
    void StepWaiting();
    void StepSigningIn();
    void StepConnecting();
    void StepStatus();
    bool FindTarget();
    void StepTarget();
    void StepHandshaking();
    void BeginVoice();
    void PostContentItem(const std::shared_ptr<IPostage>& item, const wchar_t* refusal, int kind);
    void BeginImage();
    void StepUploading();
    void StepVoiceUpload();
    void StepImageUpload();
    void EnterPhase(int state);
    std::int64_t PhaseSeconds() const;
    std::wstring TargetText() const;
    std::wstring StatisticsLine() const;

    const std::shared_ptr<CRemoteCommand> m_command;
    // The sound file as it was opened and checked; the source reads it through its descriptor.
    plat::UniqueFd m_audioFile;
    std::shared_ptr<CAudioSourceFileWin32> m_source;
    std::shared_ptr<MESSAGING::CMessageOut> m_message;
    std::shared_ptr<CNetworkStatusUpdate> m_statusUpdate;
    // The shared picture's transfer, whose delivery status its jobs write on the job runner's thread.
    std::shared_ptr<COutgoingSharedImage> m_image;
    std::shared_ptr<std::atomic<Delivery>> m_delivery;
    Upload m_upload = Upload::None;
    int m_contentKind = 0;
    bool m_connected = false;
    bool m_reSignInTried = false;
    std::int64_t m_phaseStart = 0;
    std::int64_t m_commandStart = 0;
    const unsigned m_waitLimit;
    const unsigned m_timeout;
};

// The local date, two blanks and the local time of `fileTime` (UTC); empty when it cannot be converted.
std::wstring FormatLocalDateTime(const plat::FILETIME& fileTime);
