// The chat page's message markup: BuildMessageDiv over 100 history items of mixed kinds (texts of 200 characters
// ending in an address) against building the same pieces from values read beforehand, and the address scan over a
// 200 000-character address that fails at its last character (the case whose regular expression never ends).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "foundation/SharedBytes.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "ui/conversation/chat/HtmlText.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace {

// One iteration of either markup benchmark covers this many messages, so a reported time is for
// 100 messages, not for one.
constexpr int kItems = 100;

struct Conversation {
    Conversation() {
        const std::wstring text = std::wstring(L"word ").append(35, L'x').substr(0, 180) + L" https://a.example/p";
        for (int i = 0; i < kItems; ++i) {
            // The remainder picks the kind, with texts taking two of the six cases. Over 100 items
            // this gives 34 texts, 17 call alerts, 17 voice items, 16 images and 16 locations.
            switch (i % 6) {
                case 0:
                case 1:
                    items.push_back(std::make_shared<CTextMessageHistoryItem>(bob, L"", L"", text, plat::FILETIME{}));
                    break;
                case 2:
                    items.push_back(std::make_shared<CCallAlertHistoryItem>(*bob, text, 1));
                    break;
                case 3: {
                    auto voice = std::make_shared<CAudioOutHistoryItem>(&itemLock, "opus", "");
                    voice->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(10, 1)), 10, 2500);
                    items.push_back(voice);
                    break;
                }
                case 4:
                    items.push_back(std::make_shared<CHistoryItemImage>(true, *bob, L"", L"", plat::FILETIME{},
                                                                        plat::FILETIME{}, "image/png",
                                                                        CHistoryItemImage::kLibrary));
                    break;
                default:
                    items.push_back(std::make_shared<CLocationHistoryItem>(*bob, 1.0, 2.0, 3.0, L"Harbour"));
            }
        }
    }

    // The order of these members matters. They are initialised from top to bottom before the
    // constructor's body runs, so the lock exists when bob is made from it, and bob when the items
    // are. Destruction runs backwards, so the list of items goes before itemLock, whose address
    // the voice items were given.
    BUDDY_::ModelLock modelLock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CBuddy> bob = std::make_shared<BUDDY_::CBuddy>(L"bob", modelLock);
    THREAD_MISC::CLock itemLock;
    std::vector<std::shared_ptr<CHistoryItem>> items;
    CucooClock clock;
    conversation::ShownUnreadItems shownUnread;
    // Declared last because it is built from the clock and shownUnread above.
    conversation::ChatRenderContext context{clock, L"You", L"Shared location", shownUnread, nullptr};
};

Conversation& TheConversation() {
    // Built on the first call and then shared. Both markup benchmarks fetch it ahead of their
    // timed loop, so making the items is never counted, and both work on the same ones.
    static Conversation conversation;
    return conversation;
}

void BuildMessageDivs(benchmark::State& state) {
    Conversation& conversation = TheConversation();
    for (auto _ : state) {
        // A new string for each iteration, so the growth of the buffer from empty is part of the
        // time, as it is in RawStringBuilding.
        std::wstring html;
        for (const auto& item : conversation.items) {
            conversation::BuildMessageDiv(conversation.context, html, item);
        }
        benchmark::DoNotOptimize(html);
    }
}

// What one message's markup is made of, read from its item before the run.
struct Pieces {
    std::wstring id;
    std::wstring icon;
    std::wstring author;
    std::wstring time;
    std::wstring body;
};

// The floor for BuildMessageDivs: the lookups and the formatting of display texts happen once,
// before the loop, which leaves only the joining of strings to be timed.
void RawStringBuilding(benchmark::State& state) {
    Conversation& conversation = TheConversation();
    std::vector<Pieces> pieces;
    for (const auto& item : conversation.items) {
        // The values follow the field order of Pieces. The two flags of GetDisplayText are swapped
        // between the calls: the first result is used as the time, the second as the body.
        pieces.push_back({Utf8ToWide(item->GetHistoryId()), conversation::GetStatusIconClass(*item), L"You",
                          item->GetDisplayText(conversation.clock, true, false),
                          item->GetDisplayText(conversation.clock, false, true)});
    }
    for (auto _ : state) {
        std::wstring html;
        for (const Pieces& p : pieces) {
            // The id is written twice, so an item with id 7 yields the element ids "7" and
            // "7_arr". Each message is joined in a temporary string first and then appended to the
            // page.
            html += L"<div class=\"message\" id=\"" + p.id + L"\"><div class=\"message-info\"><div id=\"" + p.id +
                    L"_arr\" class=\"" + p.icon + L"\"><div class=\"author outgoing\"><span>" + p.author +
                    L"</span></div></div><span class=\"timestamp\">" + p.time +
                    L"</span></div><div class=\"content\"><p>" + p.body + L"</p></div></div>";
        }
        benchmark::DoNotOptimize(html);
    }
}

void LinkifyFailingAddress(benchmark::State& state) {
    // 7 characters of scheme, 200000 letters and the closing question mark make 200008 characters,
    // built once outside the loop.
    const std::wstring address = L"http://" + std::wstring(200000, L'a') + L"?";
    for (auto _ : state) {
        // LinkifyUrls works on the string it is given, so each iteration starts from a fresh copy;
        // the time of copying is included.
        std::wstring text = address;
        conversation::LinkifyUrls(text);
        benchmark::DoNotOptimize(text);
    }
}

// This and the next benchmark need the same unit, since main divides their reported times. The
// function names registered here are also the keys main looks them up by, so a renaming has to be
// made there too.
BENCHMARK(BuildMessageDivs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawStringBuilding)->Unit(benchmark::kMicrosecond);
BENCHMARK(LinkifyFailingAddress)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The check on raw keeps the division from running on zero. With 300 microseconds for
    // BuildMessageDivs and 100 for the raw run, the line printed ends in 3.00.
    if (const double raw = reporter.TimeOf("RawStringBuilding"); raw > 0) {
        std::printf("BuildMessageDivs vs RawStringBuilding: %.2f\n", reporter.TimeOf("BuildMessageDivs") / raw);
    }
    benchmark::Shutdown();
    return 0;
}
