#pragma once

namespace plat {

// Whether a presenter shows the top-level windows on a display and brings the user's input. Without one, nothing
// that needs a person's answer (a message box) is shown. The presenter sets it; tests that act as the user do too.
bool PresenterAttached();
void SetPresenterAttached(bool attached);

}  // namespace plat
