#pragma once

#include <string>
#include <vector>

namespace plat {

// The program's own templates, checked as a whole before any window is made from them: every DIALOG resource reads
// as a dialog template, names only window classes registered by then (the dialog manager's own classes count as
// registered) and gives each control an id of its own (0xFFFF, the id of texts nobody addresses, may repeat); every
// MENU resource reads as a menu, every ACCELERATOR resource as an accelerator table. Each fault is one line of text;
// none when every template is sound.
std::vector<std::string> CheckTemplateResources();

}  // namespace plat
