/*
 * Makes history items and a render context for tests that compose chat pages without a window or a
 * store. Test classes derive from it, call a factory for each item they need and pass the items on
 * together with m_context. Unless told otherwise the items belong to a conversation with m_bob,
 * and the virtual clock is held at a fixed time so that rendered times don't change between runs.
 * Members are built in the order they are declared, and later ones use earlier ones, so the order
 * matters.
 */
#pragma once

#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "foundation/SharedBytes.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/HistoryTime.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "ui/conversation/chat/ChatRenderContext.h"

namespace conversation_test {

// A text item whose kind none of the page's kind tests claim.
class UnknownKindItem : public CTextMessageHistoryItem {
public:
    using CTextMessageHistoryItem::CTextMessageHistoryItem;
    // The item still carries an ordinary text, so a renderer that shows it anyway would be noticed
    // by its content.
    bool IsText() const override { return false; }
};

// History items of every kind the chat page shows, made on a virtual clock, and the render context of a chat window
// whose texts are the built-in English ones.
class ChatItems {
public:
    // The language folder is new and empty, yet the "history" section is dereferenced unchecked,
    // so the built-in texts have to supply it. The texts are loaded through a static call and so
    // belong to the class, not to this fixture; channel events need them for their sentences.
    ChatItems() {
        m_virtualClock->SetUnixMs(1700000000000);
        LNG::CLanguageMngWin32 language(m_languages.Path().wstring(), &m_client, L"talvik");
        CHistoryChannelMgmt::LoadActionTexts(*language.GetSection("history"));
    }

    // A null `from` stands for m_bob. The fixed time is the same second as the clock's
    // 1700000000000 ms, and all received texts share it, so tests can't tell them apart by time.
    std::shared_ptr<CTextMessageHistoryItem> Received(const std::wstring& text,
                                                      const std::shared_ptr<BUDDY_::CItem>& from = nullptr,
                                                      const std::wstring& author = L"",
                                                      const std::wstring& authorDisplayName = L"") {
        return std::make_shared<CTextMessageHistoryItem>(from ? from : m_bob, author, authorDisplayName, text,
                                                         history::StoredSecondsToFileTime(1700000000));
    }
    std::shared_ptr<CTextMessageHistoryItem> Sent(const std::wstring& text, const BUDDY_::CItem* to = nullptr) {
        return std::make_shared<CTextMessageHistoryItem>(to ? *to : *m_bob, text);
    }
    std::shared_ptr<CCallAlertHistoryItem> Alert(const std::wstring& text) {
        return std::make_shared<CCallAlertHistoryItem>(*m_bob, text, 1);
    }
    // One ten-byte packet carries the whole duration, so a test can ask for any length without
    // real audio. The item is given the address of m_itemLock, so it shouldn't outlive this
    // object.
    std::shared_ptr<CAudioOutHistoryItem> Voice(std::uint32_t durationMs) {
        auto item = std::make_shared<CAudioOutHistoryItem>(&m_itemLock, "opus", "");
        item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(10, 1)), 10, durationMs);
        return item;
    }
    std::shared_ptr<CHistoryItemImage> Image() {
        return std::make_shared<CHistoryItemImage>(true, *m_bob, L"", L"", history::StoredSecondsToFileTime(1700000000),
                                                   history::StoredSecondsToFileTime(1700000001), "image/png",
                                                   CHistoryItemImage::kLibrary);
    }
    std::shared_ptr<CLocationHistoryItem> Location(const std::wstring& place) {
        return std::make_shared<CLocationHistoryItem>(*m_bob, -33.9, 18.4, 3.0, place);
    }
    std::shared_ptr<CHistoryChannelMgmt> ChannelEvent(const std::wstring& target) {
        return std::make_shared<CHistoryChannelMgmt>(*m_night, target, L"", kMutedSet);
    }
    std::shared_ptr<UnknownKindItem> Unknown() { return std::make_shared<UnknownKindItem>(*m_bob, L"unseen"); }

    // An event whose sentence names its target.
    static constexpr int kMutedSet = 8;

    // Declared first, so it is in place before the other members are built and is removed only
    // after they are gone.
    plat::ScopedVirtualClock m_virtualClock;
    test::TempFolder m_languages;
    test::RecordingClient m_client;
    THREAD_MISC::CLock m_itemLock;
    // Has to stand before the contacts below, whose initialisers call it.
    history_test::Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_contacts.Make(L"bob", L"Bob B");
    std::shared_ptr<BUDDY_::CBuddy> m_dave = m_contacts.Make(L"dave");
    std::shared_ptr<BUDDY_::CChannel> m_night = m_contacts.MakeChannel(L"Night");
    CucooClock m_clock;
    conversation::ShownUnreadItems m_shownUnread;
    // Declared last because it is built from m_clock and m_shownUnread.
    conversation::ChatRenderContext m_context{m_clock, L"You", L"Shared location", m_shownUnread, nullptr};
};

}  // namespace conversation_test
