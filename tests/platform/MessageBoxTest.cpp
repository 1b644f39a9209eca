/*
 * Checks that a message box returns 0 when nothing can answer it, and the responder's answer
 * otherwise.
 */
#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"

namespace {

TEST(MessageBox, WithNobodyToAskTheBoxCannotBeShown) {
    EXPECT_EQ(plat::MessageBox(nullptr, L"Delete?", L"Confirm", plat::MB_YESNO), 0);
}

TEST(MessageBox, AResponderAnswersAndSeesWhatWasAsked) {
    // Answers for as long as it is in scope, recording the text, caption and type of a request.
    plat::ScopedMessageBoxResponder responder(plat::IDNO);
    EXPECT_EQ(plat::MessageBox(nullptr, L"Delete?", L"Confirm", plat::MB_YESNO | plat::MB_ICONWARNING), plat::IDNO);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, L"Delete?");
    EXPECT_EQ(responder.Asked()[0].caption, L"Confirm");
    EXPECT_EQ(responder.Asked()[0].type, plat::MB_YESNO | plat::MB_ICONWARNING);
}

}  // namespace
