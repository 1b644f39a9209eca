#pragma once

#include "audio/CAudioFormat.h"

// The voice formats most audio tests work in: 16-bit mono at the narrow band's and the wide band's rates.
inline const CAudioFormat kNarrow(16, 1, 8000);
inline const CAudioFormat kWide(16, 1, 16000);
