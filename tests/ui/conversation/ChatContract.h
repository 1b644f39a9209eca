#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/ChatPage.h"

namespace conversation_test {

// One function of the page as the contract script drives it, and the JSON of what it did.
struct ContractCase {
    const char* function;
    const char* result;
};

// The cases every engine must pass ("{name}" stands for the history id of that message of the conversation).
const std::vector<ContractCase>& ContractCases();

// The conversation the contract script drives (a full page of messages of every kind, some named for the script)
// and the composed page that runs it after `prelude`, the script that stands for the program's side.
class ChatContract : protected ChatItems {
protected:
    static constexpr char kHostile[] = "<b>&\"' &amp;";

    conversation::ChatItems Conversation();
    // The composed page of the conversation with the element "results", the ids, `prelude`, the contract script and
    // `epilogue`.
    std::string Page(const std::string& prelude, const std::string& epilogue = {});
    // `expected` with every "{name}" replaced by that message's history id.
    std::string WithIds(std::string expected) const;
    // The texts the hostile messages must show, read back from the page.
    Json::Value LiteralTexts() const;

    std::map<std::string, std::string> m_ids;
    std::map<std::string, std::shared_ptr<CHistoryItem>> m_items;
    std::shared_ptr<CHistoryItem> m_event;
};

// A test script of this folder, by its file name.
std::string ReadScript(const std::string& name);
std::string Compact(const Json::Value& value);

}  // namespace conversation_test
