#include "platform/input/XRawInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

#include "platform/input/RawInputRecords.h"
#include "platform/input/VirtualKeys.h"
#include "platform/input/XConnection.h"

namespace plat::detail {
namespace {

// X keycodes are the keyboard's scan codes plus 8.
constexpr unsigned kKeycodeOffset = 8;

struct ButtonFlags {
    int button;
    WORD down;
    WORD up;
};

// X's buttons 4 to 7 are the wheel's; 8 and 9 the two extra buttons.
constexpr std::array kButtons = {
    ButtonFlags{1, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},
    ButtonFlags{2, RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP},
    ButtonFlags{3, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
    ButtonFlags{8, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
    ButtonFlags{9, RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
};

std::vector<BYTE> RecordOfRawEvent(Display* display, int type, int detail) {
    switch (type) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(detail), 0, 0);
            const UINT virtualKey = VirtualKeyOfKeySymbol(static_cast<KeySymbol>(symbol));
            if (virtualKey == 0 || detail < static_cast<int>(kKeycodeOffset)) {
                return {};
            }
            return KeyboardRecord(virtualKey, static_cast<WORD>(detail - kKeycodeOffset), type == XI_RawKeyPress);
        }
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            for (const ButtonFlags& button : kButtons) {
                if (button.button == detail) {
                    return MouseRecord(type == XI_RawButtonPress ? button.down : button.up);
                }
            }
            return {};
        default:
            return {};
    }
}

}  // namespace

std::unique_ptr<XRawInput> XRawInput::Start(RecordHandler handler) {
    auto connection = XConnection::Acquire();
    if (!connection) {
        return nullptr;
    }
    int opcode = 0;
    connection->Run([&](Display* display) {
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(display, &major, &minor) != Success) {
            opcode = 0;
        }
    });
    if (opcode == 0) {
        return nullptr;
    }
    return std::make_unique<XRawInput>(std::move(connection), opcode, std::move(handler));
}

XRawInput::XRawInput(std::shared_ptr<XConnection> connection, int opcode, RecordHandler handler)
    : m_connection(std::move(connection)), m_opcode(opcode), m_handler(std::move(handler)) {
    m_handlerId = m_connection->AddHandler([this](Display* display, XEvent& event) {
        XGenericEventCookie& cookie = event.xcookie;
        if (event.type != GenericEvent || cookie.extension != m_opcode || !XGetEventData(display, &cookie)) {
            return;
        }
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        std::vector<BYTE> record = RecordOfRawEvent(display, cookie.evtype, raw->detail);
        XFreeEventData(display, &cookie);
        if (!record.empty()) {
            m_handler(std::move(record));
        }
    });
}

XRawInput::~XRawInput() {
    Select(false, false);
    m_connection->RemoveHandler(m_handlerId);
}

void XRawInput::Select(bool keyboard, bool mouse) {
    m_connection->Run([&](Display* display) {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (keyboard) {
            XISetMask(bits.data(), XI_RawKeyPress);
            XISetMask(bits.data(), XI_RawKeyRelease);
        }
        if (mouse) {
            XISetMask(bits.data(), XI_RawButtonPress);
            XISetMask(bits.data(), XI_RawButtonRelease);
        }
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    });
}

}  // namespace plat::detail
