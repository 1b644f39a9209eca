#pragma once

#include <string>

class CClient;

namespace conversation {

// The history window's texts, each with its built-in English standing for a text the language lacks or leaves
// empty. Loaded on the UI thread.
struct HistoryTexts {
    std::wstring back = L"Back to contacts";
    std::wstring clear = L"Clear filter";
    std::wstring receiving = L"Receiving...";
    std::wstring sending = L"Sending...";
    std::wstring deliveryFailed = L"Alert delivery failed";
    std::wstring failed = L"send failed";
    std::wstring viewed = L"viewed";
    std::wstring delivered = L"delivered";
    std::wstring sent = L"sent";
    std::wstring sendingStatus = L"sending";
    // With their two leading spaces.
    std::wstring fromGallery = L"  from gallery";
    std::wstring fromCamera = L"  from camera";
    std::wstring talkTo = L"Talk to %contact%";

    static HistoryTexts Load(CClient* client);
};

// The screen reader's texts of the list, from the list's section.
struct HistoryAccessibleTexts {
    std::wstring listName = L"Message list";
    std::wstring unread = L"New";
    std::wstring from = L"Message from";
    std::wstring to = L"Message to";

    static HistoryAccessibleTexts Load(CClient* client);
};

}  // namespace conversation
