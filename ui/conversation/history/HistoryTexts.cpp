/*
 * Collects the history window's words from the language sections, with built-in English passed
 * along as the fallback for each. The results are plain strings that the row functions join
 * together, so separators matter: status words come without the " - " that StatusSuffix adds,
 * while image sources carry their own leading space.
 */
#include "ui/conversation/history/HistoryTexts.h"

#include "ui/conversation/alerts/SectionTexts.h"

namespace conversation {

namespace {

// An image's source follows its time two spaces on, unless the text brings its own space.
std::wstring SourceText(const SectionTexts& texts, const char* key, const wchar_t* fallback) {
    std::wstring text = texts.Text(key, fallback);
    return text.front() == L' ' ? text : L"  " + text;
}

}  // namespace

HistoryTexts HistoryTexts::Load(CClient* client) {
    const SectionTexts history(client, "history");
    const SectionTexts images(client, "shared_image");
    HistoryTexts texts;
    texts.back = history.Text("rol_return", L"Back to contacts");
    texts.clear = history.Text("rol_clear", L"Clear filter");
    texts.receiving = history.Text("in_prg", L"Receiving...");
    texts.sending = history.Text("send_in_prg", L"Sending...");
    texts.deliveryFailed = history.Text("dlv_failed", L"Alert delivery failed");
    texts.failed = history.Text("img_failed", L"send failed");
    texts.viewed = history.Text("img_viewed", L"viewed");
    texts.delivered = history.Text("img_delivered", L"delivered");
    texts.sent = history.Text("img_sent", L"sent");
    texts.sendingStatus = history.Text("img_sending", L"sending");
    texts.fromGallery = SourceText(images, "gallery", L"from gallery");
    texts.fromCamera = SourceText(images, "camera", L"from camera");
    texts.talkTo = SectionTexts(client, "contacts").Text("talk_to_usr", L"Talk to %contact%");
    return texts;
}

// These come without surrounding spaces, as AccessibleRowText puts one between the parts.
HistoryAccessibleTexts HistoryAccessibleTexts::Load(CClient* client) {
    const SectionTexts history(client, "history");
    HistoryAccessibleTexts texts;
    texts.listName = history.Text("hint", L"Message list");
    texts.unread = history.Text("message_unread_hint", L"New");
    texts.from = history.Text("message_from_hint", L"Message from");
    texts.to = history.Text("message_to_hint", L"Message to");
    return texts;
}

}  // namespace conversation
