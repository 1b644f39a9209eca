/*
 * Pins down the JSON text that hot key descriptions write, when they count as empty, and how they
 * compare. Simple keys write a number and HID buttons an object. Both are used through
 * IHotKeyData, where HotKeyDataEquals goes by the written text.
 */
#include <gtest/gtest.h>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"

namespace {

TEST(HotKeyData, ASimpleKeyIsItsNumberInDecimal) {
    // 120 sits in the low 16 bits and 2 above them: 2 x 65536 + 120 = 131192.
    const CHotKeyDataSimple ctrlF9(2 * 65536 + 120);
    EXPECT_EQ(ctrlF9.WriteJson("HotKeySpeak"), "\"HotKeySpeak\":131192");
    EXPECT_FALSE(ctrlF9.IsEmpty());
    EXPECT_TRUE(CHotKeyDataSimple(0).IsEmpty());
    EXPECT_EQ(CHotKeyDataSimple(4).WriteJson("Middle"), "\"Middle\":4");
    EXPECT_EQ(CHotKeyDataSimple(1).WriteJson("a\"b"), "\"a\\\"b\":1") << "the name is escaped";
}

TEST(HotKeyData, AHidButtonIsAnObjectOnLinesOfItsOwn) {
    const CHotKeyDataHID pedal(1133, 49948, 3, {1, 0, 255});
    EXPECT_EQ(pedal.WriteJson("HotKeyLock"),
              "\"HotKeyLock\":{   \"HIDVendor\":1133,\r\n   \"HIDProduct\":49948,\r\n   \"HIDVersion\":3,\r\n"
              "   \"HIDBytes\":[\"1\",\"0\",\"255\"]\r\n}");
    EXPECT_FALSE(pedal.IsEmpty());
    // With an empty report the HIDBytes member is left out altogether, and the line before it then
    // ends without a comma.
    EXPECT_EQ(CHotKeyDataHID(1, 0, 0, {}).WriteJson("K"),
              "\"K\":{   \"HIDVendor\":1,\r\n   \"HIDProduct\":0,\r\n   \"HIDVersion\":0\r\n}");
}

TEST(HotKeyData, AHidButtonNeedsAnIdAndAReport) {
    EXPECT_TRUE(CHotKeyDataHID(0, 0, 0, {1}).IsEmpty());
    EXPECT_TRUE(CHotKeyDataHID(1133, 0, 0, {}).IsEmpty());
    // A version other than 0 is enough as an id, and a report of one zero byte still counts as a
    // report.
    EXPECT_FALSE(CHotKeyDataHID(0, 0, 1, {0}).IsEmpty());
    EXPECT_EQ(CHotKeyDataHID(1, 2, 3, {9}).GetPatterns(), std::vector<CHotKeyDataHID::Report>{{9}});
}

TEST(HotKeyData, DescriptionsAreEqualWhenTheyWriteTheSameText) {
    const std::shared_ptr<IHotKeyData> simple = std::make_shared<CHotKeyDataSimple>(145);
    const std::shared_ptr<IHotKeyData> hid = std::make_shared<CHotKeyDataHID>(1133, 0, 0, CHotKeyDataHID::Report{1});
    EXPECT_TRUE(HotKeyDataEquals(simple, simple->Clone()));
    EXPECT_TRUE(HotKeyDataEquals(hid, hid->Clone()));
    // A clone is a separate object, so the equality above cannot come from comparing pointers.
    EXPECT_NE(hid->Clone().get(), hid.get());
    EXPECT_FALSE(HotKeyDataEquals(simple, std::make_shared<CHotKeyDataSimple>(146)));
    EXPECT_FALSE(HotKeyDataEquals(hid, std::make_shared<CHotKeyDataHID>(1133, 0, 0, CHotKeyDataHID::Report{2})));
    EXPECT_FALSE(HotKeyDataEquals(simple, hid));
    EXPECT_FALSE(HotKeyDataEquals(simple, nullptr));
    EXPECT_TRUE(HotKeyDataEquals(nullptr, nullptr));
}

}  // namespace
