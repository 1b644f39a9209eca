#pragma once

#include <string>

namespace LNG {
class CSection;
}

namespace history {

// The sentences of the channel and conversation events, by action number, in one table for the process. Empty
// until loaded; the history window loads them whenever it applies its language. Any thread.
void LoadChannelEventTexts(LNG::CSection& historySection);
// Empty for an action outside the table, and before the texts are loaded.
std::wstring ChannelEventText(int action);

}  // namespace history
