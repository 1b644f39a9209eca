#pragma once

namespace plat {

// Registers the window classes every program has under their Windows names ("BUTTON", "STATIC", ...), once per
// process; dialogs and message boxes call it before they create controls, and a program that creates these
// controls itself calls it at its start. Safe to call again and from any thread.
void RegisterSystemClasses();

}  // namespace plat
