/*
 * Plays buffers on a sound device from a thread of its own. ProcessBuffer queues a buffer, wakes
 * the playback thread and passes the buffer on to the destination; the thread's passes open the
 * device, write to it and collect the callbacks of what has been played. m_stateLock guards the
 * queue, the output, the device and the neighbouring filters, while m_controlLock guards m_halted.
 * m_runEvent starts the loop, m_dataEvent asks for a pass, and m_idleEvent is set while the loop
 * is parked.
 */
#include "audio/CAudioFilterSpkWin32.h"

#include "audio/SoundSystemLog.h"
#include "client/CClient.h"
#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"

namespace {

constexpr unsigned kDefaultHeaders = 10;
constexpr int kHaltWaits = 50;
constexpr plat::DWORD kHaltWaitMs = 100;

// Called after m_stateLock has been released, so that a callback which calls back into the filter
// does not run under the lock.
void Report(const PlayedCallbacks& played) {
    for (const auto& callback : played) {
        callback->OnPlayed();
    }
}

// Keeps the windows of the waiting thread responsive while WaitHalted blocks it.
void DispatchWaitingMessages() {
    plat::MSG msg;
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
}

}  // namespace

CAudioFilterSpkWin32::CAudioFilterSpkWin32(CClient* client, unsigned headers)
    : m_client(client),
      m_log(client != nullptr ? client->GetLog() : nullptr),
      m_headerCount(headers == 0 ? kDefaultHeaders : headers),
      m_dataEvent(plat::CreateEvent(false, false)),
      m_runEvent(plat::CreateEvent(false, false)),
      m_idleEvent(plat::CreateEvent(true, false)),
      m_output(m_headerCount, m_log, this, m_dataEvent),
      m_executor(std::make_unique<ASYNC::CAsyncExecutor>(m_log)) {
    audio::RouteSoundSystemLog();
    PostPlaybackJob();
    m_executor->Start();
    // Returns once the new thread has reached its parking place, so the first Run finds the loop
    // waiting.
    WaitHalted();
}

CAudioFilterSpkWin32::~CAudioFilterSpkWin32() {
    Stop();
    // The loop is parked after Stop. The second Halt signals m_runEvent, which makes it wake, see
    // m_exit and return; without that the wait for the thread below would not end. The events are
    // closed last because the loop uses them until then.
    m_exit = true;
    Halt();
    // Waits for the thread, which ends with the job.
    m_executor->Stop(true);
    plat::CloseHandle(m_dataEvent);
    plat::CloseHandle(m_runEvent);
    plat::CloseHandle(m_idleEvent);
}

// The format is ignored: the device is opened by a later pass, in the format of the first buffer
// taken from the queue.
bool CAudioFilterSpkWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat*) {
    bool open = false;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_destination = destination;
        open = m_output.IsOpen();
    }
    if (!open) {
        Run();
    }
    plat::SetEvent(m_dataEvent);
    return true;
}

void CAudioFilterSpkWin32::Stop() {
    // The loop is halted first, so that no pass reopens the device after CloseDevice or takes a
    // buffer from the queue being cleared.
    Halt();
    CloseDevice();
    THREAD_MISC::CGuard guard(m_stateLock);
    m_queue.Clear();
    m_destination.reset();
    m_source.reset();
}

void CAudioFilterSpkWin32::Detach() {
    THREAD_MISC::CGuard guard(m_stateLock);
    m_source.reset();
}

void CAudioFilterSpkWin32::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    THREAD_MISC::CGuard guard(m_stateLock);
    m_destination = destination;
}

void CAudioFilterSpkWin32::ProcessBuffer(AudioBufferDesc buffer) {
    bool open = false;
    std::shared_ptr<CAudioFilter> destination;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_queue.Append(
            {buffer.data, buffer.size, buffer.format != nullptr ? *buffer.format : CAudioFormat(), buffer.callback});
        open = m_output.IsOpen();
        // Turned into a strong pointer under the lock but called after it, so the destination
        // stays alive and can call back without meeting a held lock.
        destination = m_destination.lock();
    }
    if (!open) {
        Run();
    }
    plat::SetEvent(m_dataEvent);
    if (destination) {
        destination->ProcessBuffer(std::move(buffer));
    }
}

void CAudioFilterSpkWin32::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    std::shared_ptr<CAudioFilter> destination;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_source = source;
        destination = m_destination.lock();
    }
    if (destination) {
        // The destination gets the same source, not this filter.
        destination->SetSource(source);
    }
}

// Unlike Stop, this neither halts the loop nor drops the neighbouring filters.
void CAudioFilterSpkWin32::Reset() {
    PlayedCallbacks played;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_queue.Clear();
        m_output.Reset(played);
    }
    Report(played);
}

bool CAudioFilterSpkWin32::IsReady() {
    THREAD_MISC::CGuard guard(m_stateLock);
    return m_output.IsOpen();
}

void CAudioFilterSpkWin32::Pull() {
    std::shared_ptr<CAudioFilter> source;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        source = m_source.lock();
    }
    if (source) {
        source->Pull();
    }
}

int CAudioFilterSpkWin32::GetBuffered() {
    THREAD_MISC::CGuard guard(m_stateLock);
    return static_cast<int>(m_output.QueuedHeaders() + m_queue.Waiting());
}

void CAudioFilterSpkWin32::SetDevice(const CAudioDevice& device) {
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        // With no open device, or with the same one, storing is enough; the next opening uses the
        // stored device.
        if (!m_output.IsOpen() || device.Equals(m_device)) {
            m_device = device;
            return;
        }
    }
    // Must run without m_stateLock: Stop waits for the playback thread, whose current pass may
    // need that lock to finish.
    Stop();
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_device = device;
    }
    Start({}, nullptr);
}

void CAudioFilterSpkWin32::SetSilent(bool silent) {
    m_silent = silent;
}

void CAudioFilterSpkWin32::Run() {
    THREAD_MISC::CGuard guard(m_controlLock);
    m_halted = false;
    plat::SetEvent(m_runEvent);
}

void CAudioFilterSpkWin32::Halt() {
    {
        THREAD_MISC::CGuard guard(m_controlLock);
        m_halted = true;
        // The loop may be waiting at either event, so both are signalled; a parked loop makes one
        // empty turn and parks again.
        plat::SetEvent(m_dataEvent);
        plat::SetEvent(m_runEvent);
    }
    // A played callback runs on the playback thread and may call Stop. Waiting there would block
    // the very thread that has to set m_idleEvent.
    if (plat::GetCurrentThreadId() != m_playbackThread) {
        WaitHalted();
    }
}

bool CAudioFilterSpkWin32::WaitHalted() {
    // Gives up with false after 50 waits of 100 ms, about 5 seconds.
    for (int i = 0; i < kHaltWaits; ++i) {
        if (plat::WaitForSingleObject(m_idleEvent, kHaltWaitMs) == plat::WAIT_OBJECT_0) {
            return true;
        }
        DispatchWaitingMessages();
        if (!m_executor->IsRunning()) {
            // The playback thread has died: a new one takes a new job.
            m_executor->Stop(false);
            m_executor->ClearQueue();
            // Cleared so that the next wait ends only when the new thread has parked.
            plat::ResetEvent(m_idleEvent);
            m_executor->Start();
            PostPlaybackJob();
        }
    }
    return false;
}

void CAudioFilterSpkWin32::CloseDevice() {
    PlayedCallbacks played;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        m_output.Close(played);
    }
    Report(played);
}

void CAudioFilterSpkWin32::PostPlaybackJob() {
    m_executor->Post(
        std::make_shared<ASYNC::CSimpleCall<CAudioFilterSpkWin32>>(this, &CAudioFilterSpkWin32::PlaybackLoop));
}

bool CAudioFilterSpkWin32::IsHalted() {
    THREAD_MISC::CGuard guard(m_controlLock);
    return m_halted;
}

void CAudioFilterSpkWin32::PlaybackLoop() {
    m_playbackThread = plat::GetCurrentThreadId();
    for (;;) {
        // Setting the event before the wait tells Halt that no pass is running. m_idleEvent stays
        // set until it is reset below, so a Halt on a parked loop returns at once.
        plat::SetEvent(m_idleEvent);
        plat::WaitForSingleObject(m_runEvent, plat::INFINITE);
        plat::ResetEvent(m_idleEvent);
        while (!IsHalted() && !m_exit) {
            plat::WaitForSingleObject(m_dataEvent, plat::INFINITE);
            // One more pass may run after m_halted is set, since the flag is checked only before
            // the wait; Halt therefore waits for m_idleEvent.
            RunPass();
        }
        if (m_exit) {
            plat::SetEvent(m_idleEvent);
            return;
        }
    }
}

void CAudioFilterSpkWin32::RunPass() {
    PlayedCallbacks played;
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        Pass(played);
    }
    Report(played);
}

// One pass of the playback job: write what fits, take the next buffer, reopen for a new format once the device has
// drained, open for the first buffer, and collect the callbacks of what has been played.
void CAudioFilterSpkWin32::Pass(PlayedCallbacks& played) {
    // The second failing pass closes the device. The code then goes on, so the same pass reopens
    // it if there is a buffer to play.
    if (!m_output.WriteToDevice(m_queue, m_silent) && m_output.FailingPasses() >= 2) {
        Log(m_log, kLogError, L"Instant failures on writing audio. Try to reopen device");
        m_output.ClearFailingPasses();
        m_output.Close(played);
    }
    if (!m_queue.HasCurrent()) {
        if (!m_queue.TakeNext()) {
            m_output.CheckPlayed(played);
            return;
        }
        // The buffer just taken is written by the next pass. Signalling here brings that pass on
        // at once while the device has room, instead of after the next outside signal.
        if (m_output.IsOpen() && m_output.QueuedHeaders() < m_headerCount) {
            plat::SetEvent(m_dataEvent);
        }
    }
    // Waits until no header is queued, so sound in the old format is played to its end before the
    // device is closed.
    if (m_output.QueuedHeaders() == 0 && !m_output.IsConverting() && !m_output.Matches(m_queue.Current().format)) {
        m_output.Close(played);
    }
    if (!m_output.IsOpen()) {
        OpenDevice(played);
    }
    m_output.CheckPlayed(played);
}

// An opening that fails drops the buffer it was for and reports it played; the next buffer tries again.
void CAudioFilterSpkWin32::OpenDevice(PlayedCallbacks& played) {
    if (m_output.Open(m_device.id, m_queue.Current().format, ForceCdFormat(), played)) {
        return;
    }
    // Reporting the dropped buffer keeps its owner from waiting for a callback that would not
    // come.
    if (std::shared_ptr<ISoundBufferPlayCallback> callback = m_queue.DropCurrent()) {
        played.push_back(std::move(callback));
    }
    m_output.Close(played);
}

// Read at each opening, so a changed setting takes effect when the device is next opened; without
// a client or settings the answer is false.
bool CAudioFilterSpkWin32::ForceCdFormat() const {
    const std::shared_ptr<CUserSettingsWin32> settings = m_client != nullptr ? m_client->GetSettings() : nullptr;
    return settings && settings->GetForceCDFmt();
}
