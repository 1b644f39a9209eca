/*
 * Holds the constant table behind SoundAlertRows and hands it out as a read-only span over static
 * data; a row's position is not its sound number, as index 3 holds sound 4 and index 4 sound 3.
 */
#include "ui/dialogs/options/SoundAlertRows.h"

#include <array>

namespace NAdvOpt {

namespace {

constexpr std::array<SoundAlertRow, 9> kRows{{
    {0, 1085, 1108, 1104, L"snd/new_conversation.wav"},
    {1, 1131, 1139, 1140, L"snd/incoming.wav"},
    {2, 1133, 1143, 1144, L"snd/outgoing.wav"},
    {4, 1013, 1149, 1151, L"snd/error.wav"},
    {3, 1020, 1153, 1155, L"snd/over.wav"},
    {5, 1024, 1157, 1158, L"snd/pttup.wav"},
    {6, 1236, 1237, 1238, L"snd/alert.wav"},
    {7, 1345, 1347, 1346, L"snd/image.wav"},
    {8, 1396, 1397, 1398, L"snd/emergency.wav"},
}};

}  // namespace

std::span<const SoundAlertRow> SoundAlertRows() {
    return kRows;
}

}  // namespace NAdvOpt
