#include <gtest/gtest.h>

#include "common/SimpleException.h"

namespace {

TEST(SimpleExceptionTest, MessageAndFailedCallFormsKeepTheirCodes) {
    SimpleException literal(L"Cannot read root directory of volume.", 1);
    EXPECT_EQ(1, literal.code);
    EXPECT_EQ(L"Cannot read root directory of volume.", literal.message);
    EXPECT_EQ(0, literal.systemError);

    SimpleException built(std::wstring(L"built") + L" text", 1);
    EXPECT_EQ(1, built.code);

    SimpleException call(FailedCall{L"CreatePipe", 5});
    EXPECT_EQ(4, call.code);
    EXPECT_EQ(L"CreatePipe", call.message);
    EXPECT_EQ(5, call.systemError);
}

}  // namespace
