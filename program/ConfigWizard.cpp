/*
 * Runs the download wizard, counting it a success only when configuration text is left afterwards.
 */
#include "program/ConfigWizard.h"

#include "ui/dialogs/wizards/CWizardDownloadConfig.h"

bool RunConfigWizard(CLogger* log, std::shared_ptr<CUserSettings> settings) {
    WIZARDS::CWizardDownloadConfig wizard(log, std::move(settings), nullptr);
    return wizard.Run() && !wizard.GetConfigText().empty();
}
