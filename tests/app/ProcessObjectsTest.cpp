/*
 * Checks that the objects reached through process-wide functions belong to a ProcessObjects
 * holder. The test sets an instance name, builds the holder in an inner scope, uses the objects
 * there and looks again once the scope has closed. The end of the TLS context shows through an
 * OpenSSL free callback, which raises a flag when the noted context goes.
 */
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "app/ProcessObjects.h"

namespace {

bool contextFreed = false;

// Called for every context freed while the test binary runs; only the noted one carries the flag.
void NoteFreed(void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
    if (data == &contextFreed) {
        contextFreed = true;
    }
}

TEST(ProcessObjects, EachObjectIsTheHoldersWhileItLivesAndTheTlsContextEndsWithIt) {
    foundation::SetInstanceName(L"before");
    const int freeNote = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, NoteFreed);
    {
        const ProcessObjects objects;
        EXPECT_TRUE(IsPerfCounterAvailable());
        EXPECT_EQ(GetProgramPath(), GetModuleFolder());
        EXPECT_EQ(foundation::GetInstanceName(), L"") << "the holder's start options begin empty";
        EXPECT_EQ(foundation::GetTempFolderOption(), L"");
        foundation::SetInstanceName(L"work");
        EXPECT_EQ(foundation::GetInstanceName(), L"work");

        CTlsContext* context = GetTlsContext(nullptr);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(GetTlsContext(nullptr), context) << "made once";
        SSL_CTX_set_ex_data(context->Get(), freeNote, &contextFreed);
        EXPECT_FALSE(contextFreed);
    }
    EXPECT_TRUE(contextFreed);
    // The earlier name is back, so the holder's options stood in front of the older ones and did
    // not overwrite them.
    EXPECT_EQ(foundation::GetInstanceName(), L"before");
}

}  // namespace
