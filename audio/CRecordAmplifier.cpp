/*
 * Takes the gain from the current settings at construction and at each update, passing the same
 * value for both SetGain arguments.
 */
#include "audio/CRecordAmplifier.h"

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"

CRecordAmplifier::CRecordAmplifier(CClient* controller) : m_controller(controller) {
    UpdateGain();
}

void CRecordAmplifier::UpdateGain() {
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    const int gainDb = settings ? settings->GetRecordAmplifierGain() : 0;
    SetGain(gainDb, gainDb);
}
