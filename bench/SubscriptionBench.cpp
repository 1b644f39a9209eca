#include <benchmark/benchmark.h>

#include <string>

#include "session/SubscriptionParts.h"

// Writing the bodies of a resubscription of 5000 contacts against appending the same escaped names, quoted and
// separated, to one string: the parts' writer should cost little more than the names themselves. The ratio is
// printed after the runs.

namespace {

constexpr int kContacts = 5000;

const session::SubscriptionSet& Contacts() {
    static const session::SubscriptionSet set = [] {
        session::SubscriptionSet contacts;
        for (int i = 0; i < kContacts; ++i) {
            std::string name = "contact-number-";
            name += std::to_string(10000 + i);
            contacts.users.push_back(std::move(name));
        }
        return contacts;
    }();
    return set;
}

void AppendNamesAlone(benchmark::State& state) {
    const auto& names = Contacts().users;
    for (auto _ : state) {
        std::string text;
        for (const std::string& name : names) {
            text += '"';
            text += name;
            text += "\",";
        }
        benchmark::DoNotOptimize(text.data());
    }
}

void WriteResubscriptionBodies(benchmark::State& state) {
    const std::string head = session::SubscribeHead(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session::SubscriptionBodies(head, Contacts()));
    }
}

BENCHMARK(AppendNamesAlone);
BENCHMARK(WriteResubscriptionBodies);

}  // namespace
