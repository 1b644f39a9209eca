#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "platform/input/HidDescriptor.h"
#include "platform/kernel/UniqueFd.h"

namespace plat::detail {

// Reads one hidraw device on a thread of its own until destroyed or until the device goes away, handing each
// report on framed (HidReport.h). Each read takes at most one report of the layout's size. The thread blocks in
// poll, outside the layer's waits, so it does not count among the layer's threads.
class HidrawReader {
public:
    using ReportHandler = std::function<void(std::vector<BYTE> report)>;

    HidrawReader(UniqueFd device, HidReportLayout layout, ReportHandler handler);
    // Stops and joins the thread.
    ~HidrawReader();
    HidrawReader(const HidrawReader&) = delete;
    HidrawReader& operator=(const HidrawReader&) = delete;

private:
    void Loop();

    UniqueFd m_device;
    UniqueFd m_stop;
    const HidReportLayout m_layout;
    const ReportHandler m_handler;
    std::thread m_thread;
};

}  // namespace plat::detail
