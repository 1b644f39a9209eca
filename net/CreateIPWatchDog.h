#pragma once

#include <memory>

#include "net/CIPWatchDog.h"

class CLogger;

// The address-change watchdog for this system, armed: the full one from version 6.0 on, else the base one.
std::shared_ptr<CIPWatchDog> CreateIPWatchDog(CLogger* log);
