/*
 * Runs one command as a state machine that Step advances: waiting, signing in, connecting,
 * handshaking, uploading, done. The handshaking step starts the one thing to send and notes its
 * sort in m_upload, by which the uploading steps know where to look for the outcome; a status
 * command goes from connecting straight to uploading. Two clocks run side by side, one for the
 * whole command and one that restarts with each phase. Voice messages are also driven by the
 * connect, refuse and interrupt callbacks. A command ends with m_state at done and m_success set,
 * or through Finish with an error text.
 */
#include "app/robo/CRoboCommand.h"

#include <array>

#include "app/remote/CRemoteCommand.h"
#include "audio/CAudioSourceFileWin32.h"
#include "client/CClient.h"
#include "commands/CAlertMaggot.h"
#include "commands/CGeolocationMaggot.h"
#include "commands/CTextMaggot.h"
#include "commands/Services.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CGallery.h"
#include "history/COutgoingSharedImage.h"
#include "history/HistoryServices.h"
#include "messaging/CMessageOut.h"
#include "net/CNetworkDispatcher.h"
#include "net/IConsequence.h"
#include "platform/system/Files.h"
#include "session/CNetworkStatusUpdate.h"

namespace {

// The limits are in seconds. The two wait limits stand in for timeouts that are zero or small, and
// apply to reaching the target and to connecting a voice message.
constexpr unsigned kShortWaitLimit = 5;
constexpr unsigned kLongWaitLimit = 10;
constexpr unsigned kSmallTimeout = 9;
constexpr std::int64_t kSignInLimit = 181;
// A voice message that has connected may play this long before it counts as stuck.
constexpr std::int64_t kConnectedVoiceLimit = 300;
constexpr int kAlertKind = 2;
constexpr int kLocationKind = 8;
constexpr int kTextKind = 16;
constexpr int kImageKind = 4;

// Indexed by m_state in the timeout message, so the order must follow the numbers of the phases.
// The done state has no name here; Step returns before it could be looked up.
constexpr std::array<const wchar_t*, 5> kStateNames = {L"waiting", L"signing in", L"connecting", L"handshaking",
                                                       L"uploading"};

// 0 gives 5, 1 to 9 give 10, and from 10 on the timeout itself is the limit. With a timeout of 5
// the overall limit therefore strikes before the wait limit of 10 does.
unsigned WaitLimitOf(unsigned timeout) {
    if (timeout == 0) {
        return kShortWaitLimit;
    }
    return timeout <= kSmallTimeout ? kLongWaitLimit : timeout;
}

// Brings a content item's end, on whichever thread it comes, to the command's next step.
class DeliveryConsequence : public IConsequence {
public:
    // It shares the flag and holds no pointer to the command, so a delivery that ends after the
    // command is gone still has a place to write to.
    explicit DeliveryConsequence(std::shared_ptr<std::atomic<CRoboCommand::Delivery>> delivery)
        : m_delivery(std::move(delivery)) {}
    void Invoke(const std::shared_ptr<CNetworkJob>& /*job*/, int code) override {
        m_delivery->store(code == 0 ? CRoboCommand::Delivery::Delivered : CRoboCommand::Delivery::Failed);
    }

private:
    const std::shared_ptr<std::atomic<CRoboCommand::Delivery>> m_delivery;
};

}  // namespace

// The two limits are read from m_command, because `command` has been moved from by then. This
// relies on m_command being declared before them, and on a command that is not null.
CRoboCommand::CRoboCommand(CClient* client, std::shared_ptr<CRemoteCommand> command)
    : CRoboCommandBase(client),
      m_command(std::move(command)),
      m_delivery(std::make_shared<std::atomic<Delivery>>(Delivery::Pending)),
      m_waitLimit(WaitLimitOf(m_command->timeout)),
      m_timeout(m_command->timeout) {}

CRoboCommand::~CRoboCommand() {
    // The client was given the source as a shared pointer, so letting go of it here need not end
    // it; it is stopped explicitly.
    if (m_source) {
        m_source->Stop();
    }
}

bool CRoboCommand::IsStatusCommand() const {
    return !m_command->statusName.empty() || !m_command->statusMessage.empty();
}

// A phase that the step has just reached and that has nothing to wait for is stepped at once, not on the next
// tick: a command whose session and target are ready starts in the tick that handed it over.
void CRoboCommand::Step() {
    if (m_state == kDone || CheckTimeout()) {
        return;
    }
    int before = 0;
    // With a signed-in session and a reachable target one call runs from waiting through
    // connecting and handshaking to uploading, where the loop ends. It also ends when connecting
    // has to wait, as the state then stays the same.
    do {
        before = m_state;
        StepPhase();
    } while (m_state != before && (m_state == kConnecting || m_state == kHandshaking));
}

void CRoboCommand::StepPhase() {
    switch (m_state) {
        case kWaiting:
            StepWaiting();
            break;
        case kSigningIn:
            StepSigningIn();
            break;
        case kConnecting:
            StepConnecting();
            break;
        case kHandshaking:
            StepHandshaking();
            break;
        case kUploading:
            StepUploading();
            break;
        default:
            break;
    }
}

// A timeout of 0 sets no overall limit: only the phases' own limits apply.
bool CRoboCommand::CheckTimeout() {
    const std::int64_t now = GetUnixTime();
    // The overall clock starts with the first step, not with the construction, so time spent
    // before that step does not count.
    if (m_commandStart == 0) {
        m_commandStart = now;
        return false;
    }
    // A voice message that has connected is exempt from the overall limit, so that a long
    // recording is not cut off; StepVoiceUpload watches it instead.
    const bool connectedVoice = m_state == kUploading && m_message && m_source && m_connected;
    // The limit itself still passes: with a timeout of 30 the command goes on at 30 seconds and
    // ends at 31, for example with "Timeout[connecting,30s]".
    if (m_timeout == 0 || connectedVoice || now - m_commandStart <= static_cast<std::int64_t>(m_timeout)) {
        return false;
    }
    Finish(std::wstring(L"Timeout[") + kStateNames[m_state] + L"," + FormatInt(static_cast<int>(m_timeout)) + L"s]",
           false);
    return true;
}

void CRoboCommand::StepWaiting() {
    const SessionState session = m_client->GetSessionState();
    if (session == SessionState::SignedIn) {
        EnterPhase(kConnecting);
    } else if (m_timeout == 0) {
        // With a timeout of 0 the command does not wait for a session: it runs only if the user is
        // signed in already.
        Finish(L"Error: not signed in", false);
    } else if (session == SessionState::SigningOut) {
        if (m_reSignInTried) {
            Finish(L"Error: re-sign in has failed", false);
            return;
        }
        // The sign-out under way has to end first. The signing-in phase sees that end, and this
        // flag makes it come back here to sign in again instead of failing. A second sign-out met
        // here ends the command.
        m_reSignInTried = true;
        EnterPhase(kSigningIn);
    } else if (session == SessionState::SignedOut) {
        const auto settings = m_client->GetSettings();
        const std::wstring name = settings->GetUsername();
        const std::wstring password = settings->GetPassword();
        // When both are missing, the username is the one reported.
        if (name.empty() || password.empty()) {
            Finish(name.empty() ? L"Error: no username" : L"Error: no password", false);
            return;
        }
        m_client->SignIn(name, password);
        EnterPhase(kSigningIn);
    } else {
        // In the remaining session states nothing is started; the signing-in phase waits for the
        // outcome.
        EnterPhase(kSigningIn);
    }
}

void CRoboCommand::StepSigningIn() {
    const SessionState session = m_client->GetSessionState();
    if (session == SessionState::SignedIn) {
        EnterPhase(kConnecting);
    } else if (session == SessionState::SignedOut) {
        // Only after a sign-out that was met in the waiting phase is being signed out an expected
        // step; the next tick then signs in with the saved account.
        if (m_reSignInTried) {
            EnterPhase(kWaiting);
        } else {
            Finish(L"Error: signed out", false);
        }
    } else if (PhaseSeconds() >= kSignInLimit) {
        // This limit counts from the start of the phase. With the default timeout of 30 the
        // overall limit comes first, so it matters only for long timeouts.
        Finish(L"Failed to sign in", false);
    }
}

void CRoboCommand::StepConnecting() {
    // A status command needs no target, so it must branch off before FindTarget, which would end
    // it for a missing name.
    if (IsStatusCommand()) {
        StepStatus();
    } else if (FindTarget()) {
        StepTarget();
    }
}

void CRoboCommand::StepStatus() {
    int code = m_client->GetStatusCode();
    const std::string& name = m_command->statusName;
    if (!name.empty()) {
        code = StatusCodeFromText(name);
        // The name is valid only if its code turns back into the same name, letter case aside.
        // That catches a name for which the conversion gives the code of some other status.
        if (!foundation::EqualsAsciiNoCase(name, StatusCodeToText(code))) {
            Finish(L"Invalid status '" + Utf8ToWide(name) + L"'", false);
            return;
        }
        if (code == BUDDY_::kStatusOffline || code == BUDDY_::kStatusStandby) {
            Finish(L"Unsupported status '" + Utf8ToWide(name) + L"'", false);
            return;
        }
    }
    const auto settings = m_client->GetSettings();
    std::wstring message = m_command->statusMessage;
    if (!message.empty()) {
        // A message sent with the command is also stored as the user's custom text for this
        // status, so a later command without a message picks it up. With the default text asked
        // for, the message stays empty.
        settings->SetCustomStatusMessage(code, message);
    } else if (!m_command->useDefaultText) {
        message = settings->GetCustomStatusMessage(code);
    }
    m_client->SetStatus(CStatusRecord{message, code}, false, true);
    CStatusRecord own;
    // The record is read back after it was set, so the network update carries the status as the
    // client now holds it.
    m_client->GetOwnStatusRecord(own);
    m_statusUpdate = std::make_shared<CNetworkStatusUpdate>(m_client, m_client->GetSocketDispatcher(), own);
    m_client->GetDispatcher()->AddJob(m_statusUpdate);
    m_upload = Upload::Status;
    EnterPhase(kUploading);
}

bool CRoboCommand::FindTarget() {
    // The target is looked up once and kept, so later steps of the connecting phase go on with the
    // same item.
    if (!m_target) {
        if (const auto list = m_client->GetBuddyList()) {
            m_target = m_command->isChannel ? list->FindMultiUserItem(m_command->name)
                                            : std::shared_ptr<BUDDY_::CItem>(list->FindBuddy(m_command->name));
        }
    }
    if (!m_target) {
        // A buddy list that isn't there ends the command in the same way as an unknown name.
        Finish(L"Failed, missing ", true);
    }
    return m_target != nullptr;
}

// A channel that neither connects nor says it is connecting ends after the wait limit too: without an overall
// limit such a command would wait for good.
void CRoboCommand::StepTarget() {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(m_target);
    // An item that is no CBuddy counts as offline.
    const int code = buddy ? buddy->GetStatusCode() : BUDDY_::kStatusOffline;
    if (code == BUDDY_::kStatusOutside) {
        Finish(L"Can't send to unknown ", true);
    } else if (m_target->IsMultiUser()) {
        // A channel has to be online itself, while a contact below may have any status but
        // offline.
        if (code == BUDDY_::kStatusOnline) {
            EnterPhase(kHandshaking);
            return;
        }
        if (code == BUDDY_::kStatusOffline) {
            // The connect is asked for again in each step as long as the channel is offline. Once
            // it shows another status, the steps only wait for it to come online.
            m_client->ConnectChannel(m_target, true, "");
        }
        // With a wait limit of 10 the first step at 11 seconds or later ends the command.
        if (PhaseSeconds() > static_cast<std::int64_t>(m_waitLimit)) {
            Finish(L"Failed to connect to ", true);
        }
    } else if (code != BUDDY_::kStatusOffline) {
        EnterPhase(kHandshaking);
    } else if (PhaseSeconds() > static_cast<std::int64_t>(m_waitLimit)) {
        Finish(L"Failed: no status from ", true);
    }
}

void CRoboCommand::StepHandshaking() {
    // One thing is sent per command, and the order of the tests decides which: voice, alert, text,
    // location, picture. A command with an alert and a text sends only the alert. Each branch
    // either enters the uploading phase or finishes, so this phase never lasts longer than one
    // step.
    const CRemoteCommand& command = *m_command;
    commands::Services services;
    // The lambda keeps the client and not the command, so it does not depend on how long the
    // command lives.
    history::WireCommandsHistory(services, [client = m_client] { return client->GetHistoryManager(); });
    const auto owner = [this] { return std::make_unique<DeliveryConsequence>(m_delivery); };
    if (!command.audioPath.empty()) {
        BeginVoice();
    } else if (!command.alertText.empty()) {
        PostContentItem(std::make_shared<CAlertMaggot>(owner(), m_target, command.alertText, 0, "",
                                                       std::vector<std::uint8_t>(), services),
                        L"Failed to post alert message to ", kAlertKind);
    } else if (!command.text.empty()) {
        PostContentItem(
            std::make_shared<CTextMaggot>(owner(), m_target, command.text, "", std::vector<std::uint8_t>(), services),
            L"Failed to post text message to ", kTextKind);
    } else if (command.hasLocation) {
        PostContentItem(std::make_shared<CGeolocationMaggot>(owner(), m_target, command.latitude, command.longitude,
                                                             command.accuracy, command.locationDescription, "",
                                                             std::vector<std::uint8_t>(), services),
                        L"Failed to post location message to ", kLocationKind);
    } else if (!command.imagePath.empty()) {
        BeginImage();
    } else {
        Finish(L"Don't know what to do with this command", false);
    }
}

// Only a regular file of this user, no link followed, is played out: it is opened once, checked, and the decoder
// reads that open file, whatever stands at its path by then.
void CRoboCommand::BeginVoice() {
    m_audioFile = plat::OpenUsersFile(WideToUtf8(MakeAbsolutePath(m_command->audioPath)), false);
    if (!m_audioFile.IsValid()) {
        Finish(L"Failed to initiate message (can't open audio file '" + m_command->audioPath + L"') to ", true);
        return;
    }
    m_source = std::make_shared<CAudioSourceFileWin32>(m_client);
    // The path leads to the open descriptor, so m_audioFile must stay open for as long as the
    // source may read.
    m_source->SetFile(Utf8ToWide(plat::PathOfOpenFile(m_audioFile.Get())), 0, 0, 0, false);
    std::wstring error;
    m_message = m_client->MessageOutBegin(m_target, m_source, error);
    if (m_message) {
        m_connected = false;
        m_upload = Upload::Voice;
        EnterPhase(kUploading);
        return;
    }
    // The error collects both reasons when there are any, the client's in round brackets and the
    // source's in square ones, and ends with the target.
    std::wstring text = L"Failed to initiate message ";
    if (!error.empty()) {
        text += L" (" + error + L") ";
    }
    if (!m_source->GetError().empty()) {
        text += L" [" + Utf8ToWide(m_source->GetError()) + L"] ";
    }
    Finish(text + L"to ", true);
}

void CRoboCommand::PostContentItem(const std::shared_ptr<IPostage>& item, const wchar_t* refusal, int kind) {
    if (!m_client->PostContent(item)) {
        Finish(refusal, true);
        return;
    }
    // The kind is kept only to word the error if the delivery fails later.
    m_contentKind = kind;
    m_upload = Upload::Content;
    // The delivery may have ended on its own thread by now. Nothing is lost, since the flag keeps
    // the result until the next step reads it.
    EnterPhase(kUploading);
}

// A picture the controller could not read or make small enough gives no transfer; it has told the user why.
void CRoboCommand::BeginImage() {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(m_target);
    // Sending a picture needs a CBuddy that can receive this kind; the other contents are posted
    // without such a test.
    if (!buddy || !buddy->CanReceive(kImageKind)) {
        Finish(L"Image sharing not enabled for ", true);
        return;
    }
    m_image = m_client->SendImage({m_target}, MakeAbsolutePath(m_command->imagePath));
    if (!m_image) {
        Finish(L"Critical failure on sharing image to ", true);
        return;
    }
    m_upload = Upload::Image;
    EnterPhase(kUploading);
}

void CRoboCommand::StepUploading() {
    switch (m_upload) {
        case Upload::Voice:
            StepVoiceUpload();
            break;
        case Upload::Image:
            StepImageUpload();
            break;
        case Upload::Status:
            if (m_statusUpdate->IsDone()) {
                if (m_statusUpdate->IsReached()) {
                    // Success is set directly because Finish always records a failure.
                    m_success = true;
                    m_state = kDone;
                } else {
                    Finish(L"Failed to update status", false);
                }
            }
            break;
        case Upload::Content:
            // The flag is loaded once into a local, so the test and the outcome use the same value
            // even if the other thread writes in between.
            if (const Delivery delivery = m_delivery->load(); delivery != Delivery::Pending) {
                OnContentDelivered(delivery == Delivery::Delivered, m_contentKind);
            }
            break;
        default:
            break;
    }
}

// Sent, received or viewed is done; the failed state ends the command.
void CRoboCommand::StepImageUpload() {
    const std::uint32_t status = m_image->GetDeliveryStatus();
    // The good bits are tested first and win if the failed state is set too. One of them is
    // enough, whereas failure needs all the bits of kImageFailed.
    if ((status & (history::kImageSent | history::kImageReceived | history::kImageViewed)) != 0) {
        m_success = true;
        m_state = kDone;
    } else if ((status & history::kImageFailed) == history::kImageFailed) {
        Finish(L"Critical failure on sharing image to ", true);
    }
}

void CRoboCommand::StepVoiceUpload() {
    // A source that isn't open does not count as played out, whatever IsFinished says.
    if (m_source->IsOpen() && m_source->IsFinished()) {
        m_success = true;
        m_state = kDone;
        m_message->Finish();
        m_client->StopTransmit();
        return;
    }
    if (m_connected) {
        // The phase clock was restarted by the connect, so the 300 seconds count from there. After
        // them only a source that is not open ends the command; an open one goes on playing.
        if (PhaseSeconds() > kConnectedVoiceLimit && !m_source->IsOpen()) {
            m_client->OnMessageOutStop(m_message);
            Finish(L"Timeout on sending message to ", true);
        }
    } else if (PhaseSeconds() > static_cast<std::int64_t>(m_waitLimit)) {
        // Not connected yet, the message has only the wait limit: with a timeout of 0 that is 5
        // seconds, so the first step after them gives up.
        m_client->OnMessageOutStop(m_message);
        Finish(L"Timeout on initiating message to ", true);
    }
}

void CRoboCommand::OnMessageConnected(const std::shared_ptr<BUDDY_::CItem>& item) {
    // The callback names an item, not a command, so connects of other targets and of commands
    // without a sound file are ignored.
    if (!m_target || item != m_target || !m_source) {
        return;
    }
    m_connected = true;
    // The source is released only once the target has connected.
    m_source->SetReleased(true);
    // Connecting took its share of the phase's time; the limit for a connected message starts
    // afresh here.
    m_phaseStart = GetUnixTime();
}

void CRoboCommand::OnConnectRefused(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& reason) {
    if (!m_target || item != m_target) {
        return;
    }
    m_connected = true;
    // A refusal can also reach a command that has no sound file, so the source may be null here.
    if (m_source) {
        m_source->Stop();
    }
    Finish(L"Connect rejected " + (reason.empty() ? std::wstring() : L"(" + reason + L") ") + L", ", true);
    m_client->StopTransmit();
}

void CRoboCommand::OnMessageInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                        const std::wstring& talker) {
    // The ids are compared, not the pointers. A set m_message also means that m_source is set,
    // because BeginVoice creates the source first; that is why it is used below without a check.
    if (!m_message || !message || message->GetMessageId() != m_message->GetMessageId()) {
        return;
    }
    m_source->Stop();
    m_client->StopTransmit();
    Finish(talker + L" has interrupted message for ", true);
}

// For failures only: it clears m_success, and the successful ends set the state themselves. With
// `withTarget` the text must end in a blank, as in "Failed, missing " + "channel Ops".
void CRoboCommand::Finish(const std::wstring& text, bool withTarget) {
    m_state = kDone;
    m_success = false;
    m_error = text;
    if (withTarget) {
        m_error += TargetText();
    }
}

void CRoboCommand::OnContentDelivered(bool delivered, int kind) {
    if (delivered) {
        m_success = true;
        m_state = kDone;
        return;
    }
    if (kind == kAlertKind) {
        Finish(L"Failed to deliver alert to ", true);
    } else if (kind == kTextKind) {
        Finish(L"Failed to deliver text message to ", true);
    } else {
        // Locations have no wording of their own and end up here.
        Finish(L"Failed to deliver message to ", true);
    }
}

void CRoboCommand::EnterPhase(int state) {
    m_state = state;
    // Restarting the clock gives the new phase its full limit. The overall clock in m_commandStart
    // is left alone, so changing phases does not extend the command's timeout.
    m_phaseStart = GetUnixTime();
}

std::int64_t CRoboCommand::PhaseSeconds() const {
    return GetUnixTime() - m_phaseStart;
}

std::wstring CRoboCommand::TargetText() const {
    // The name is the one from the command, so the text can be built even when no target was
    // found.
    return (m_command->isChannel ? L"channel " : L"contact ") + m_command->name;
}
