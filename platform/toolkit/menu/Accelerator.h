#pragma once

#include "platform/ui/Messages.h"

namespace plat {

struct HACCEL__;
using HACCEL = HACCEL__*;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// A key (a virtual key with FVIRTKEY, else a character) with its modifiers, and the command it gives.
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

// Accelerator tables are data, kept process-wide by handle; any thread may use one.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// When the message is a key of the table (a key press with exactly the entry's modifiers held, or a typed
// character), sends WM_COMMAND (HIWORD 1, the command) to `hwnd` and returns nonzero: the caller then neither
// translates nor dispatches it.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace plat
