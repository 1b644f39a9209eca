#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/Messages.h"

class IConsequence;

namespace kit {

class UiThread;

// Carries a network job's result code from the job runner's thread to a window's handler on the UI thread, weakly:
// the completions hold the relay, the window's owner closes it before the dispatcher goes, and a code that arrives
// after that, or for a window that has gone, is dropped. The job runner never waits for the UI thread.
class ResultRelay : public std::enable_shared_from_this<ResultRelay> {
public:
    using Handler = std::function<void(int code)>;

    // `dispatcher` must stay until Close; `handler` runs on the UI thread while `window` exists.
    ResultRelay(UiThread& dispatcher, plat::HWND window, Handler handler);

    // Any thread.
    void Post(int code);
    // A job completion that posts its code here.
    std::unique_ptr<IConsequence> MakeConsequence();
    // On the UI thread; nothing is posted afterwards.
    void Close();

private:
    std::mutex m_mutex;
    UiThread* m_dispatcher;
    const plat::HWND m_window;
    const Handler m_handler;
};

}  // namespace kit
