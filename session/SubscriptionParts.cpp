/*
 * Turns a contact list into the JSON subscription requests for the supernode. SelectSubscriptions
 * picks and escapes the names, PlanParts cuts them into parts by counting characters alone, and
 * SubscriptionBodies writes each part through WriteRun into a buffer reserved from the planned
 * length. The plan is exact only while PlanParts counts what WriteRun writes, so the two must
 * change together. Runs point into the caller's set, which must outlive the plan.
 */
#include "session/SubscriptionParts.h"

#include "contacts/CChannel.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"

namespace session {
namespace {

// The names of one list that one part holds.
struct Run {
    const std::vector<std::string>* names = nullptr;
    const char* opening = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Part {
    std::vector<Run> runs;
    // Characters of the runs and the commas between them; the braces, the head and the comma
    // before the first run are not counted.
    std::size_t length = 0;
};

std::string Escaped(const std::wstring& name) {
    std::string text = WideToUtf8(name);
    return EscapeJsonString(text);
}

// Where the parts split, found from the lengths alone, so that each body is then written once into a buffer of its
// final size.
std::vector<Part> PlanParts(const SubscriptionSet& set) {
    const Run lists[] = {{&set.users, "\"users\":["}, {&set.channelNames, "\"channels\":["}};
    std::vector<Part> parts;
    Part current;
    for (const Run& list : lists) {
        bool open = false;
        for (std::size_t i = 0; i < list.names->size(); ++i) {
            if (!open) {
                current.length += (current.runs.empty() ? 0 : 1) + std::string_view(list.opening).size();
                current.runs.push_back({list.names, list.opening, i, i});
                open = true;
            } else {
                current.length += 1;
            }
            // The 2 is for the quotes. Users bob and al come to 9 + 5 + 1 + 4 + 1 = 20 characters,
            // the size of "users":["bob","al"].
            current.length += (*list.names)[i].size() + 2;
            current.runs.back().end = i + 1;
            // Checked after the name is added, so a part holds at least one name and can pass the
            // limit by its last one.
            if (current.length >= kSubscriptionPartLimit) {
                current.length += 1;
                parts.push_back(std::move(current));
                // The move empties the runs but not the length, which has to start at 0 again.
                current = Part();
                open = false;
            }
        }
        if (open) {
            current.length += 1;
        }
    }
    if (!current.runs.empty()) {
        parts.push_back(std::move(current));
    }
    return parts;
}

void WriteRun(const Run& run, std::string& body) {
    body += run.opening;
    for (std::size_t i = run.begin; i < run.end; ++i) {
        if (i > run.begin) {
            body += ',';
        }
        body += '"';
        body += (*run.names)[i];
        body += '"';
    }
    body += ']';
}

}  // namespace

std::string SubscribeHead(int sf) {
    std::string head = "\"command\":\"subscribe\",\"sf\":";
    head += std::to_string(sf);
    return head;
}

SubscriptionSet SelectSubscriptions(const std::vector<std::shared_ptr<BUDDY_::CItem>>& items) {
    SubscriptionSet set;
    for (const auto& item : items) {
        if (item->IsGroup()) {
            continue;
        }
        if (!item->IsMultiUser()) {
            set.users.push_back(Escaped(item->GetName()));
        } else if (auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
                   channel && channel->IsConnected()) {
            // Name and channel are pushed together so that both lists share their indices.
            set.channelNames.push_back(Escaped(channel->GetName()));
            set.channels.push_back(std::move(channel));
        }
    }
    return set;
}

std::vector<std::string> SubscriptionBodies(std::string_view head, const SubscriptionSet& set) {
    constexpr std::string_view kFinal = ",\"final_part\":true";
    const std::vector<Part> parts = PlanParts(set);
    std::vector<std::string> bodies;
    bodies.reserve(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const bool last = p + 1 == parts.size();
        std::string body;
        // The 3 covers the two braces and the comma before the first run.
        body.reserve(head.size() + kFinal.size() + parts[p].length + 3);
        body += '{';
        body += head;
        if (last) {
            body += kFinal;
        }
        for (const Run& run : parts[p].runs) {
            body += ',';
            WriteRun(run, body);
        }
        body += '}';
        bodies.push_back(std::move(body));
    }
    return bodies;
}

}  // namespace session
