#pragma once

#include "net/CNetworkJobWithCB.h"

// The stand-in handed to the callback of a job destroyed unfinished: no callback, and a step that does nothing.
class CFakeNJ : public CNetworkJobWithCB {
public:
    CFakeNJ();
    void Step() override;
};
