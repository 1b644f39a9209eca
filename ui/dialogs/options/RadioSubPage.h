#pragma once

// The controls of the radio page's sub-pages; the wake-up controls are the transmit side's, the link the receive
// side's.
namespace NAdvOpt::radio {

constexpr int kWakeUpLabel = 1142;
constexpr int kWakeUp = 1147;
constexpr int kWakeUpStep = 1145;
constexpr int kVox = 1159;
constexpr int kCom = 1160;
constexpr int kComDeviceLabel = 1171;
constexpr int kComDevice = 1172;
constexpr int kComSignalLabel = 1161;
constexpr int kComSignal = 1162;
constexpr int kComLevelLabel = 1163;
constexpr int kComLevel = 1164;
constexpr int kCm108 = 1165;
constexpr int kCm108DeviceLabel = 1173;
constexpr int kCm108Device = 1174;
constexpr int kCm108SignalLabel = 1166;
constexpr int kCm108Signal = 1167;
constexpr int kCm108LevelLabel = 1168;
constexpr int kCm108Level = 1169;
constexpr int kVoxLink = 1170;

}  // namespace NAdvOpt::radio
