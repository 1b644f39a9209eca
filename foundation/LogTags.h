#pragma once

// The tags of log lines, one upper-case word per area of the program.
inline constexpr const wchar_t* kLogTagAudio = L"AUDIO";
inline constexpr const wchar_t* kLogTagConnection = L"CONNECTION";
inline constexpr const wchar_t* kLogTagHistory = L"HISTORY";
inline constexpr const wchar_t* kLogTagNetwork = L"NETWORK";
inline constexpr const wchar_t* kLogTagSettings = L"SETTINGS";
inline constexpr const wchar_t* kLogTagSocket = L"SOCKET";
inline constexpr const wchar_t* kLogTagStorage = L"STORAGE";
inline constexpr const wchar_t* kLogTagVox = L"VOX";
inline constexpr const wchar_t* kLogTagWinInet = L"WININET";
