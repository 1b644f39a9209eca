/*
 * Compares two radio port records field by field. Fields of a keying method that is not selected
 * count too, so a changed CM108 pin makes two VOX records differ.
 */
#include "foundation/CRadioPortSettings.h"

#include "foundation/vocabulary/CaseFold.h"

bool CRadioSettings::Equals(const CRadioPortSettings& a, const CRadioPortSettings& b) {
    return a.keying == b.keying && a.wakeUpMs == b.wakeUpMs && IsEqualNoCase(a.comDevice, b.comDevice) &&
           a.comSignal == b.comSignal && a.comSignalLevel == b.comSignalLevel &&
           IsEqualNoCase(a.cm108Device, b.cm108Device) && a.cm108Signal == b.cm108Signal &&
           a.cm108SignalLevel == b.cm108SignalLevel;
}
