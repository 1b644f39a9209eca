#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat::detail {

class XConnection;

// XInput2's raw key and button events on the display's root window, which arrive wherever the focus is and also
// while another client grabs the keyboard, turned into raw input records (RAWINPUT bytes) of the keyboard and the
// mouse. Keys without a virtual key and the wheel's buttons are left out. Events are not logged.
class XRawInput {
public:
    using RecordHandler = std::function<void(std::vector<BYTE> record)>;

    // Null without a display or without XInput2 2.0 on it.
    static std::unique_ptr<XRawInput> Start(RecordHandler handler);
    ~XRawInput();
    XRawInput(const XRawInput&) = delete;
    XRawInput& operator=(const XRawInput&) = delete;

    // Which of the two the handler gets.
    void Select(bool keyboard, bool mouse);

    XRawInput(std::shared_ptr<XConnection> connection, int opcode, RecordHandler handler);

private:
    std::shared_ptr<XConnection> m_connection;
    const int m_opcode;
    const RecordHandler m_handler;
    int m_handlerId = 0;
};

}  // namespace plat::detail
