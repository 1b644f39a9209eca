#include <benchmark/benchmark.h>

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/LargeContactList.h"
#include "bench/RoadRatios.h"
#include "bench/TimesReporter.h"
#include "contacts/CBuddyList.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

// The contact list of a large network as the sign-in meets it: the service's text of 10 000 contacts (each in one of
// 100 groups) and 1 000 channels read into an empty list, the cache text written back, and the contacts window's
// snapshot (sorted by rank, groups first). Against it, jsoncpp's parse of the same text alone, the floor that any
// reader pays. After the runs the time and its aim are printed. Under callgrind the inclusive counts of
// ApplyCacheAndSnapshot and ParseOnce compare the two without noise (scripts/bench --instructions).

namespace {

constexpr double kAimMs = 50;

[[gnu::noinline]] void ParseOnce(Json::CharReader& reader, const std::string& text) {
    Json::Value root;
    std::string errors;
    benchmark::DoNotOptimize(reader.parse(text.data(), text.data() + text.size(), &root, &errors));
}

void ParseListTextAlone(benchmark::State& state) {
    const std::string& text = bench::LargeContactListText();
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        ParseOnce(*reader, text);
    }
}

[[gnu::noinline]] void ApplyCacheAndSnapshot(test::RecordingClient& client, const std::string& text) {
    const auto list = std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());
    list->Reset(true);
    bool manager = false;
    benchmark::DoNotOptimize(list->ApplyServerList(text, manager));
    std::string cache;
    list->WriteCacheJson(cache, true, manager);
    benchmark::DoNotOptimize(cache.data());
    benchmark::DoNotOptimize(list->MakeFilteredSnapshot(true, true, nullptr, L"").first->GetCount());
}

void ContactListOfTenThousand(benchmark::State& state) {
    test::RecordingClient client;
    const std::string& text = bench::LargeContactListText();
    for (auto _ : state) {
        ApplyCacheAndSnapshot(client, text);
    }
}

BENCHMARK(ParseListTextAlone)->Iterations(bench::Repetitions())->Unit(benchmark::kMillisecond);
BENCHMARK(ContactListOfTenThousand)->Iterations(bench::Repetitions())->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The runs are named with their fixed number of iterations.
    const std::string iterations = "/iterations:" + std::to_string(bench::Repetitions());
    if (const double list = reporter.TimeOf("ContactListOfTenThousand" + iterations); list > 0) {
        // The reporter's times are in the benchmark's unit, milliseconds.
        std::printf("ContactListOfTenThousand: %.1f ms, aim < %.0f ms: %s\n", list, kAimMs,
                    list < kAimMs ? "met" : "NOT met");
        if (const double parse = reporter.TimeOf("ParseListTextAlone" + iterations); parse > 0) {
            std::printf("ContactListOfTenThousand vs ParseListTextAlone: %.2f\n", list / parse);
        }
    }
    benchmark::Shutdown();
    return 0;
}
