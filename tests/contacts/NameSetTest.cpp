/*
 * Pins down a set of names that ignores case, works under a shared lock and reads and writes JSON.
 * The fixture holds two sets on one lock, one in the plain string form and one in the object form
 * with a name member. The tests go from look-ups and counts, including answers given while another
 * thread owns the lock, to what each form accepts, reports and writes.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <future>
#include <memory>
#include <set>
#include <string>

#include "contacts/CNameSet.h"

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

class NameSet : public ::testing::Test {
protected:
    std::shared_ptr<THREAD_MISC::CLock> m_lock = std::make_shared<THREAD_MISC::CLock>();
    CNameSet m_plain{m_lock, false};
    CNameSet m_objects{m_lock, true};
};

TEST_F(NameSet, NamesAreFoundWhateverTheirCase) {
    EXPECT_TRUE(m_plain.Add(L"Alice"));
    EXPECT_FALSE(m_plain.Add(L"ALICE"));
    EXPECT_TRUE(m_plain.Contains(L"alice"));
    EXPECT_TRUE(m_plain.Contains(L"aLiCe"));
    EXPECT_FALSE(m_plain.Contains(L"alicia"));
    EXPECT_TRUE(m_plain.Remove(L"ALICE"));
    EXPECT_FALSE(m_plain.Remove(L"alice"));
    EXPECT_FALSE(m_plain.Contains(L"alice"));
}

TEST_F(NameSet, LongNamesAreCountedOnlyInTheTotal) {
    const std::wstring longName(40, L'x');
    EXPECT_TRUE(m_plain.Add(longName));
    EXPECT_TRUE(m_plain.Contains(longName));
    // One character more, or a short run of the same letter, must not match the held name of 40.
    EXPECT_FALSE(m_plain.Contains(std::wstring(41, L'x')));
    EXPECT_FALSE(m_plain.Contains(L"xxxx"));
    EXPECT_TRUE(m_plain.Add(std::wstring(31, L'y')));
    EXPECT_TRUE(m_plain.Contains(std::wstring(31, L'Y')));
    EXPECT_TRUE(m_plain.Remove(longName));
    EXPECT_FALSE(m_plain.Contains(longName));
}

TEST_F(NameSet, AbsentLengthsAreAnsweredWithoutTheLock) {
    m_plain.Add(L"bob");
    // Another thread holds the shared lock; the negative answers must not wait for it.
    std::promise<void> locked;
    std::promise<void> release;
    auto holder = std::async(std::launch::async, [&] {
        m_lock->Enter();
        locked.set_value();
        release.get_future().wait();
        m_lock->Leave();
    });
    locked.get_future().wait();
    // The plain set holds just a name of three letters and the object set is empty, so both
    // answers follow from lengths. Asking the plain set for bob here could wait for a lock that is
    // released further down by this same thread, so that check comes last.
    EXPECT_FALSE(m_plain.Contains(L"alice"));
    EXPECT_FALSE(m_objects.Contains(L"bob"));
    release.set_value();
    holder.wait();
    EXPECT_TRUE(m_plain.Contains(L"BOB"));
}

TEST_F(NameSet, CountsFollowAddRemoveAndClear) {
    m_plain.Add(L"ann");
    m_plain.Add(L"bob");
    m_plain.Remove(L"bob");
    EXPECT_FALSE(m_plain.Contains(L"bob"));
    EXPECT_TRUE(m_plain.Contains(L"ann"));
    std::set<std::wstring> names{L"zed"};
    // CopyTo adds to the target, so zed stays, and returns how many names it copied rather than
    // the target's size.
    EXPECT_EQ(m_plain.CopyTo(names), 1u);
    EXPECT_EQ(names, (std::set<std::wstring>{L"ann", L"zed"}));
    m_plain.Clear();
    EXPECT_FALSE(m_plain.Contains(L"ann"));
    EXPECT_EQ(m_plain.CopyTo(names), 0u);
}

TEST_F(NameSet, TheObjectFormReadsObjectsAndPlainStringsAndReportsTheLatter) {
    bool plain = true;
    m_objects.ReadJson(Parse(R"([{"name":"Ann"},{"name":""},{"other":"x"},{"name":5},null,7])"), plain);
    // The flag is overwritten by each read, in both directions. Empty or non-string names, null
    // and the number 7 are skipped, and none of them counts as a plain string.
    EXPECT_FALSE(plain);
    EXPECT_TRUE(m_objects.Contains(L"ann"));
    m_objects.ReadJson(Parse(R"(["Bob",""])"), plain);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(m_objects.Contains(L"bob"));
    EXPECT_TRUE(m_objects.Contains(L"ann"));  // reading adds to what is held
    m_objects.ReadJson(Parse(R"({"name":"Cy"})"), plain);
    EXPECT_FALSE(plain);
    EXPECT_FALSE(m_objects.Contains(L"cy"));
}

TEST_F(NameSet, ThePlainFormIgnoresObjects) {
    bool plain = true;
    m_plain.ReadJson(Parse(R"(["Ann",{"name":"Bob"}])"), plain);
    // False although a plain string was read: in this form plain strings are the normal case and
    // are not reported.
    EXPECT_FALSE(plain);
    EXPECT_TRUE(m_plain.Contains(L"ann"));
    EXPECT_FALSE(m_plain.Contains(L"bob"));
}

TEST_F(NameSet, NamesReadWithCapitalsAreFoundAsTheLookUpsAskForThem) {
    bool plain = false;
    // JSON decoding turns the doubled backslash into one, leaving a backslash before the slash;
    // the set must reduce that to a bare slash for dispatch/ops to be found.
    m_plain.ReadJson(Parse(R"(["J\u00d6RG","Dispatch\\/Ops"])"), plain);
    EXPECT_TRUE(m_plain.Contains(L"j\u00f6rg"));
    EXPECT_TRUE(m_plain.Contains(L"J\u00f6rg"));
    EXPECT_TRUE(m_plain.Contains(L"dispatch/ops"));
    EXPECT_TRUE(m_plain.Remove(L"JÖRG"));
}

TEST_F(NameSet, WritingEscapesEachNameInSetOrder) {
    std::string text;
    m_plain.WriteJson(text);
    EXPECT_EQ(text, "[]");
    m_plain.Add(L"b\"ob");
    m_plain.Add(L"Ann");
    // WriteJson appends, so the x must survive. Names come out sorted and in lower case: ann goes
    // first though it was added second as Ann.
    text = "x";
    m_plain.WriteJson(text);
    EXPECT_EQ(text, R"(x["ann","b\"ob"])");
    m_objects.Add(L"a/b");
    text.clear();
    m_objects.WriteJson(text);
    EXPECT_EQ(text, R"([{"name":"a\/b"}])");
}

}  // namespace
