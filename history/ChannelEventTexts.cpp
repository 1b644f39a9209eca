/*
 * Keeps one process-wide list of event sentences and hands out copies by number. Loading reads the
 * sentences from the language section in key order, then swaps them in under a mutex that lookups
 * take too.
 */
#include "history/ChannelEventTexts.h"

#include <array>
#include <mutex>
#include <vector>

#include "foundation/CSection.h"

namespace history {
namespace {

// In action order; the built-in English texts hold a sentence for each.
constexpr std::array<const char*, 19> kActionKeys{
    "user_blocked",   "user_unblocked",  "moderator_set", "admin_removed", "moderator_removed",
    "trusted_set",    "trusted_removed", "admin_set",     "muted_set",     "muted_removed",
    "channel_kicked", "ch_fs_add",       "ch_fs_rem",     "ch_em_start",   "ch_em_stop",
    "ch_em_int",      "ch_ah_inv",       "ch_ah_upd",     "ch_ah_lv",
};

struct Texts {
    std::mutex mutex;
    std::vector<std::wstring> sentences;
};

Texts& TheTexts() {
    // Made on first use and not destroyed, so a thread still running at process exit can use it.
    static auto* texts = new Texts;
    return *texts;
}

}  // namespace

void LoadChannelEventTexts(LNG::CSection& historySection) {
    // Filled before the lock is taken, so lookups wait only for the swap and see either the old
    // list or the new one whole.
    std::vector<std::wstring> sentences;
    for (const char* key : kActionKeys) {
        sentences.push_back(historySection.GetText(key));
    }
    Texts& texts = TheTexts();
    std::lock_guard lock(texts.mutex);
    texts.sentences = std::move(sentences);
}

std::wstring ChannelEventText(int action) {
    Texts& texts = TheTexts();
    std::lock_guard lock(texts.mutex);
    // Negative numbers must be caught before the cast makes them huge. Action 2 gives the text of
    // "moderator_set"; 19 is past the last key and gives an empty one.
    if (action < 0 || static_cast<std::size_t>(action) >= texts.sentences.size()) {
        return {};
    }
    return texts.sentences[static_cast<std::size_t>(action)];
}

}  // namespace history
