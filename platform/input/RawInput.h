#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// Raw input: keyboard and mouse from XInput2's raw events on the X display's root window (wherever the focus is),
// HID devices through hidraw. Each record is posted to the registered window as WM_INPUT with a handle that
// GetRawInputData reads once.
constexpr UINT WM_INPUT = 0x00FF;
constexpr WPARAM RIM_INPUT = 0;

struct HRAWINPUT__;
using HRAWINPUT = HRAWINPUT__*;

constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr DWORD RIM_TYPEKEYBOARD = 1;
constexpr DWORD RIM_TYPEHID = 2;

constexpr DWORD RIDEV_REMOVE = 0x00000001;
constexpr DWORD RIDEV_INPUTSINK = 0x00000100;

constexpr UINT RID_INPUT = 0x10000003;
constexpr UINT RID_HEADER = 0x10000005;
constexpr UINT RIDI_DEVICEINFO = 0x2000000b;

// Generic desktop usages, which stand for the keyboard and the mouse.
constexpr WORD kUsagePageGenericDesktop = 1;
constexpr WORD kUsageMouse = 2;
constexpr WORD kUsageKeyboard = 6;

struct RAWINPUTDEVICE {
    WORD usUsagePage = 0;
    WORD usUsage = 0;
    DWORD dwFlags = 0;
    HWND hwndTarget = nullptr;
};

struct RAWINPUTDEVICELIST {
    HANDLE hDevice = nullptr;
    DWORD dwType = 0;
};

struct RID_DEVICE_INFO_HID {
    DWORD dwVendorId = 0;
    DWORD dwProductId = 0;
    DWORD dwVersionNumber = 0;
    WORD usUsagePage = 0;
    WORD usUsage = 0;
};

// Only the HID member is filled; for the keyboard and the mouse the type alone is told.
struct RID_DEVICE_INFO {
    DWORD cbSize = 0;
    DWORD dwType = 0;
    RID_DEVICE_INFO_HID hid;
};

struct RAWINPUTHEADER {
    DWORD dwType = 0;
    DWORD dwSize = 0;
    HANDLE hDevice = nullptr;
    WPARAM wParam = 0;
};

constexpr WORD RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
constexpr WORD RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr WORD RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
constexpr WORD RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr WORD RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
constexpr WORD RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr WORD RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr WORD RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr WORD RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr WORD RI_MOUSE_BUTTON_5_UP = 0x0200;

// Button transitions only; raw motion is not reported.
struct RAWMOUSE {
    WORD usFlags = 0;
    WORD usButtonFlags = 0;
    WORD usButtonData = 0;
    DWORD ulRawButtons = 0;
    LONG lLastX = 0;
    LONG lLastY = 0;
    DWORD ulExtraInformation = 0;
};

// VKey is 0 for a key that has no virtual key.
struct RAWKEYBOARD {
    WORD MakeCode = 0;
    WORD Flags = 0;
    WORD Reserved = 0;
    WORD VKey = 0;
    UINT Message = 0;
    DWORD ExtraInformation = 0;
};

// dwCount reports of dwSizeHid bytes each follow at bRawData. Each begins with its report ID (0 for a device
// without numbered reports) and is padded with zeros to the device's largest input report.
struct RAWHID {
    DWORD dwSizeHid = 0;
    DWORD dwCount = 0;
    BYTE bRawData[1] = {};
};

struct RAWINPUT {
    RAWINPUTHEADER header;
    union {
        RAWMOUSE mouse;
        RAWKEYBOARD keyboard;
        RAWHID hid;
    } data = {};
};

// Registers, or with RIDEV_REMOVE ends, the delivery of one usage page and usage each to its target window; the
// generic desktop keyboard and mouse come from the X display (none without one), every other usage from the
// hidraw devices of that top-level usage. Registrations last until removed.
bool RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size);

// The keyboard, the mouse and the present hidraw devices. With a null list, or one too short, `*count` is set to
// the number; the result is then 0, or (UINT)-1 for a short list (ERROR_INSUFFICIENT_BUFFER).
UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT size);
// RIDI_DEVICEINFO of a device of the list; with null data `*size` is set to the size needed.
UINT GetRawInputDeviceInfo(HANDLE device, UINT command, void* data, UINT* size);

// With null data `*size` is set to the record's size and the record stays; otherwise the record (RID_INPUT) or its
// header (RID_HEADER) is copied when `*size` suffices, and a record read whole is gone. (UINT)-1 for an unknown or
// already read handle or a short buffer.
UINT GetRawInputData(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize);

}  // namespace plat
