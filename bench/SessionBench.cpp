/*
 * Times signature verification alone and a whole command dispatch over one shared fixture, so that
 * both work on the same key, packet and signature. The program's main then runs the registered
 * benchmarks through a reporter that keeps their times, and prints the ratios from it.
 */
#include <benchmark/benchmark.h>

#include <json/value.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/HexMd5.h"
#include "net/CConnectionAttributes.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CRsa.h"
#include "net/CUdpConnectionWin32.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

// The client node's dispatch of a signed command from a known contact, against verifying the same signature alone:
// the signature is the only heavy step of the dispatch. After the runs the ratio of the two is printed, and that of
// the other benchmarks of the program (SubscriptionBench.cpp).

namespace {

// The signed bytes. The fixture also builds the same command as a JSON value, since the node is
// handed the parsed form beside the packet.
constexpr const char* kBody = R"({"command":"receipt","mid":"1234"})";

// The client comes before the list, whose initializer takes its address; members are built in the
// order of their declaration.
struct Setup {
    test::RecordingClient client;
    std::shared_ptr<Crypt::CRsa> pair = std::make_shared<Crypt::CRsa>();
    std::shared_ptr<Crypt::CRsa> publicKey = std::make_shared<Crypt::CRsa>();
    std::shared_ptr<BUDDY_::CBuddyList> list =
        std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());
    std::shared_ptr<CPacketInfo> packet = std::make_shared<CPacketInfo>();
    Json::Value command;

    Setup() {
        pair->GenerateKey(2048);
        // The contact's key is loaded from the exported public half, so verifying does not use the
        // object that signed.
        publicKey->LoadPublicKeyString(pair->ExportPublicKey(true));
        const auto bob = list->NewBuddy(L"bob");
        bob->SetPublicKey(publicKey);
        list->AddItem(bob);
        client.SetResult("GetBuddyList", list);
        // The same name as the contact in the list, which holds the key that fits the signature.
        packet->senderName = "bob";
        packet->signature = pair->Sign(kBody, std::string(kBody).size());
        foundation::Md5Digest(kBody, std::string(kBody).size(), packet->bodyDigest);
        command["command"] = "receipt";
        command["mid"] = "1234";
    }
};

// Built once, on the first call. Both benchmarks call this before their loops, which keeps the
// slow key generation out of the measured time.
Setup& Shared() {
    static Setup setup;
    return setup;
}

void VerifyAlone(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.packet->VerifySignature(setup.publicKey.get()));
    }
}

void DispatchSignedCommand(benchmark::State& state) {
    Setup& setup = Shared();
    CClientNode node(&setup.client, {});
    // Declared after the node because it takes the node's dispatcher, and so destroyed before it.
    CUdpConnectionWin32 source(&setup.client, node.GetDispatcher());
    const auto reply = std::make_shared<CConnectionAttributes>(source);
    for (auto _ : state) {
        node.OnCommand(reply, setup.packet, setup.command);
    }
}

BENCHMARK(VerifyAlone);
BENCHMARK(DispatchSignedCommand);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The check avoids a division by zero. A dispatch of 33 against a verification of 30 prints
    // 1.10.
    if (const double verify = reporter.TimeOf("VerifyAlone"); verify > 0) {
        std::printf("DispatchSignedCommand vs VerifyAlone: %.2f\n", reporter.TimeOf("DispatchSignedCommand") / verify);
    }
    if (const double names = reporter.TimeOf("AppendNamesAlone"); names > 0) {
        std::printf("WriteResubscriptionBodies vs AppendNamesAlone: %.2f\n",
                    reporter.TimeOf("WriteResubscriptionBodies") / names);
    }
    benchmark::Shutdown();
    return 0;
}
