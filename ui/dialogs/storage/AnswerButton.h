#pragma once

#include "ui/kit/controls/KitWindow.h"

namespace dialogs {

// A push button of the database failure dialog taken over so that Enter does nothing on it: the dialog manager
// would otherwise press the focused button, and the focused one is Reset, which may replace the user's history.
// Only a click or Space answers. Used on the UI thread.
class AnswerButton : public kit::KitWindow {
public:
    using kit::KitWindow::SubclassWindow;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

}  // namespace dialogs
