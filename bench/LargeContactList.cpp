/*
 * Builds the contact list as JSON text on the first call and returns the same string afterwards.
 * Contact i gets the number 100000 + i and the group i modulo 100, so contact-100250 is in
 * group-50.
 */
#include "bench/LargeContactList.h"

namespace bench {

const std::string& LargeContactListText() {
    static const std::string text = [] {
        std::string list = R"({"contact_list":[)";
        for (int i = 0; i < kListContacts; ++i) {
            const std::string number = std::to_string(100000 + i);
            list += R"({"name":"contact-)" + number + R"(","full_name":"Contact )" + number +
                    R"(","profile_ts":1700000000,"tags":[{"name":"group-)" + std::to_string(i % kListGroups) +
                    R"("}]},)";
        }
        for (int i = 0; i < kListChannels; ++i) {
            list += R"({"name":"channel-)" + std::to_string(1000 + i) +
                    R"(","full_name":"","tags":[],"channel":true,"connected":true})";
            // Contacts all end in a comma because channels follow; only the last channel goes
            // without one.
            list += i + 1 < kListChannels ? "," : "";
        }
        list += R"(],"settings":{},"channels_settings":[{"channel":"channel-1000","settings":{"listen_only":true}}],)"
                R"("ignore_list":[]})";
        return list;
    }();
    return text;
}

}  // namespace bench
