/*
 * Turns each volume report into one callback without arguments, skipped when empty.
 */
#include "audio/CMuteInfo.h"

void CMuteInfo::OnVolume(unsigned) {
    if (m_callback) {
        m_callback();
    }
}
