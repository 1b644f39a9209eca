/*
 * Turns a history item into the HTML of a chat message, appending to the caller's string from
 * front to back. The outer element carries read state and id; inside it come a header with status
 * icon, author and time, and a body chosen by the item's kind. PageId decides whether the history
 * id can stand in the markup: for an id it does not accept it gives an empty string, and the
 * builders then leave out the buttons, links and pictures that need one. Building also has a side
 * effect, as unread items are collected in the context for the caller.
 */
#include "ui/conversation/chat/MessageRendering.h"

#include <algorithm>

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItem.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextHistoryItemBase.h"
#include "ui/conversation/chat/ChatScheme.h"
#include "ui/conversation/chat/HtmlText.h"

namespace conversation {

namespace {

// The delivery status of an incoming item that is still pending; GetStatusIconClass tests it for
// items outside channels.
constexpr std::uint32_t kIncomingPending = 255;

// Folds A to Z alone, so the result does not depend on the locale and other bytes pass unchanged:
// "Ab-9" gives "ab-9". Ids that differ only in case share one key in the shown unread map.
std::string LowerCaseId(const std::string& historyId) {
    std::string lower = historyId;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Outgoing items carry the context's text for the user. An incoming channel item names its author,
// another incoming item its contact, each falling back to the plain name when the display name is
// empty.
std::wstring AuthorOf(const ChatRenderContext& context, const CHistoryItem& item) {
    if (!item.IsIncoming()) {
        return context.you;
    }
    if (item.IsChannel()) {
        std::wstring name = item.GetAuthorDisplayName();
        return name.empty() ? item.GetAuthorName() : name;
    }
    const std::wstring& name = item.GetContactDisplayName();
    return name.empty() ? item.GetContactName() : name;
}

// Only `text` is escaped. The prefix and suffix go in as markup, so item or contact text must not
// be passed through them.
void AppendEscaped(std::wstring& out, std::wstring_view prefix, std::wstring_view text, std::wstring_view suffix) {
    out += prefix;
    EscapeHtml(text, out);
    out += suffix;
}

// The receipt icon holds the author, as the page's style expects.
void BuildHeader(const ChatRenderContext& context, std::wstring& out, const CHistoryItem& item,
                 const std::wstring& id) {
    out += L"<div class=\"message-info\">";
    if (id.empty()) {
        out += L"<div>";
    } else {
        // The suffix keeps this id apart from the message's own: for "a1" the outer element is
        // "a1" and the icon "a1_arr".
        out += L"<div id=\"" + id + L"_arr\" class=\"" + GetStatusIconClass(item) + L"\">";
    }
    out += item.IsIncoming() ? L"<div class=\"author incoming\"><span>" : L"<div class=\"author outgoing\"><span>";
    EscapeHtml(AuthorOf(context, item), out);
    out += L"</span></div></div>";
    AppendEscaped(out, L"<span class=\"timestamp\">", item.GetDisplayText(context.clock, true, false),
                  L"</span></div>");
}

void BuildText(std::wstring& out, const CTextHistoryItemBase& item) {
    // A call alert is a text item too, so its dynamic type picks the style class.
    const bool alert = dynamic_cast<const CCallAlertHistoryItem*>(&item) != nullptr;
    out += alert ? L"<div class=\"content text_alert\"><p>" : L"<div class=\"content text_message\"><p>";
    std::wstring text;
    // Escaping comes first because LinkifyUrls adds tags of its own, which a later escape would
    // turn into visible text. The separate string keeps the linking away from the markup already
    // in `out`.
    EscapeHtml(item.GetText(), text);
    LinkifyUrls(text);
    out += text;
    out += L"</p></div>";
}

// The button's words are hidden by the style sheet.
void BuildVoice(const ChatRenderContext& context, std::wstring& out, const CHistoryItem& item, const std::wstring& id) {
    out += L"<div class=\"content\">";
    // The button passes the id to requestAudioPlay, so without an id it is left out and the
    // duration stands alone.
    if (!id.empty()) {
        out += L"<button id=\"" + id + L"_pb\" class=\"btn_play_audio\" onclick=\"requestAudioPlay('" + id +
               L"', this)\">Play message</button>";
    }
    AppendEscaped(out, L"<span class=\"message-duration\">", item.GetDisplayText(context.clock, false, true),
                  L"</span></div>");
}

void BuildImage(std::wstring& out, const CHistoryItem& item, const std::wstring& id) {
    out += L"<div class=\"content\">";
    // For "a1" the container is "a1_view" and the picture's address ends in "/image/a1". Without
    // an id the content element stays empty.
    if (!id.empty()) {
        out += L"<div class=\"image_container\" id=\"" + id + L"_view\"><a href=\"javascript:activateImage('" + id +
               L"_view');\"><img src=\"" + ImageUrl(item) + L"\"/></a></div>";
    }
    out += L"</div>";
}

void BuildLocation(const ChatRenderContext& context, std::wstring& out, const CLocationHistoryItem& item,
                   const std::wstring& id) {
    std::wstring title = item.GetTypeText();
    if (title.empty()) {
        title = context.defaultLocationTitle;
    }
    out += L"<div class=\"content\">";
    // openMap needs the id, so without one the title is shown as plain text.
    if (id.empty()) {
        AppendEscaped(out, L"<p>", title, L"</p></div>");
        return;
    }
    out += L"<a href=\"#\" onclick=\"openMap('" + id + L"');\">";
    AppendEscaped(out, L"<p>", title, L"</p></a></div>");
}

void BuildBody(const ChatRenderContext& context, std::wstring& out, const CHistoryItem& item, const std::wstring& id) {
    const auto* text = dynamic_cast<const CTextHistoryItemBase*>(&item);
    const auto* location = dynamic_cast<const CLocationHistoryItem*>(&item);
    // The kind the item reports and its class must agree before the cast pointer is used. An item
    // that matches no branch gets no body, and the message then consists of its header.
    if (item.IsText() && text != nullptr) {
        BuildText(out, *text);
    } else if (item.IsAudio()) {
        BuildVoice(context, out, item, id);
    } else if (item.IsImage()) {
        BuildImage(out, item, id);
    } else if (item.IsLocation() && location != nullptr) {
        BuildLocation(context, out, *location, id);
    } else if (item.IsChannelEvent()) {
        AppendEscaped(out, L"<div class=\"content text_ch_mgmt\"><p>", item.GetDisplayText(context.clock, false, true),
                      L"</p></div>");
    }
}

// The id as the page holds it; empty for one that the page cannot hold.
std::wstring PageId(const CHistoryItem& item) {
    return IsPageSafeId(item.GetHistoryId()) ? Utf8ToWide(item.GetHistoryId()) : std::wstring();
}

}  // namespace

// Works byte by byte, so a non-ASCII letter in UTF-8 fails, as does an empty id. No quote,
// bracket, ampersand or space can pass and end an attribute or script string early.
bool IsPageSafeId(std::string_view historyId) {
    return !historyId.empty() && std::all_of(historyId.begin(), historyId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

void BuildMessageDiv(const ChatRenderContext& context, std::wstring& out, const std::shared_ptr<CHistoryItem>& item) {
    out += L"<div class=\"message";
    if (!item->IsRead()) {
        out += L" unread";
        // A voice message stays unread until it is played.
        if (!item->IsAudio()) {
            // CTextingDialog::MarkShownRead later marks what is in this map as read, so an item
            // should enter it when its HTML goes to the page.
            context.shownUnread[LowerCaseId(item->GetHistoryId())] = item;
        }
    }
    const std::wstring id = PageId(*item);
    out += id.empty() ? L"\">" : L"\" id=\"" + id + L"\">";
    BuildMessageHtml(context, out, *item);
    out += L"</div>";
}

void BuildMessageHtml(const ChatRenderContext& context, std::wstring& out, const CHistoryItem& item) {
    const std::wstring id = PageId(item);
    if (id.empty()) {
        Log(context.log, kLogNotice, L"Chat page: a message whose history id the page cannot hold is shown without it");
    }
    BuildHeader(context, out, item, id);
    BuildBody(context, out, item, id);
}

// Channel items have no pending icon. Elsewhere an outgoing item is pending until its status is
// settled, and an incoming one while its delivery status equals kIncomingPending.
std::wstring GetStatusIconClass(const CHistoryItem& item) {
    if (item.IsChannel()) {
        return item.IsIncoming() ? L"ts_inc_icon" : L"ts_out_icon";
    }
    if (!item.IsIncoming()) {
        return item.IsStatusSettled() ? L"ts_out_icon" : L"ts_out_pending_icon";
    }
    return item.GetDeliveryStatus() == kIncomingPending ? L"ts_inc_pending_icon" : L"ts_inc_icon";
}

std::wstring ImageUrl(const CHistoryItem& item) {
    return std::wstring(kChatResourceBase) + L"/image/" + Utf8ToWide(item.GetHistoryId());
}

}  // namespace conversation
