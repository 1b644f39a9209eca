#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Messages.h"

class ISoundBufferPlayCallbackDefaultImpl;

namespace kit {

class UiThread;

// A window's end-of-playback forwarder, for a message's end notification: the end, told on the audio side's
// thread, runs `onEnd` on the UI thread through the dispatcher, and only while `window` exists. The forwarder holds
// neither the window nor its object, so that an end told just as the window switches the forwarder off and goes
// touches nothing of it; `onEnd` should reach the window's object through a weak pointer. The dispatcher outlives
// the forwarder's ends.
std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> MakePlayEndForwarder(UiThread& ui, plat::HWND window,
                                                                          std::function<void()> onEnd);

}  // namespace kit
