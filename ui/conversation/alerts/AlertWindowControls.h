#pragma once

// The controls of the received call-alert window's template, which its display logic and its answers share.
namespace conversation::alert_window {

constexpr int kAccept = 1240;
constexpr int kReject = 1241;
constexpr int kCaption = 1244;
constexpr int kMessage = 1245;
constexpr int kPrevious = 1246;
constexpr int kNext = 1247;
constexpr int kAge = 1248;
constexpr int kCounter = 1249;

}  // namespace conversation::alert_window
