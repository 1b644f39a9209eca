#include "audio/CRecordAmplifier.h"

CRecordAmplifier::CRecordAmplifier(std::function<int()> readGainDb) : m_readGainDb(std::move(readGainDb)) {
    UpdateGain();
}

void CRecordAmplifier::UpdateGain() {
    const int gainDb = m_readGainDb ? m_readGainDb() : 0;
    SetGain(gainDb, gainDb);
}
