#pragma once

#include <memory>

class CLogger;
class CUserSettings;

// Runs the configuration download wizard modally without a parent, on the calling (UI) thread of a display; true
// when it closed holding a saved configuration.
bool RunConfigWizard(CLogger* log, std::shared_ptr<CUserSettings> settings);
