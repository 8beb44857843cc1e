#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Words = std::vector<std::string_view>;

TEST(Arguments, TailSplitsOnEveryByteUpToBlank) {
    EXPECT_EQ(SplitCommandTail("  a\tb"), (Words{"a", "b"}));
    EXPECT_EQ(SplitCommandTail("\"12.30\""), (Words{"\"12.30\""}));
    EXPECT_EQ(SplitCommandTail(std::string_view("x\0y\x1f"
                                                "z \x7f",
                                                7)),
              (Words{"x", "y", "z", "\x7f"}));
    EXPECT_EQ(SplitCommandTail(""), Words{});
    EXPECT_EQ(SplitCommandTail(" \t "), Words{});
}

TEST(Arguments, ArgvIsJoinedWithOneBlankAndCutAt127Bytes) {
    std::string long_word(130, 'w');
    char program[] = "prog", first[] = "1 2.30", second[] = "", third[] = "-33.5221";
    char* argv[] = {program, first, second, third, nullptr};
    SetCommandLine(4, argv);
    ASSERT_EQ(ArgCount(), 3);
    EXPECT_EQ(ArgText(1), "1");
    EXPECT_EQ(ArgText(2), "2.30");
    EXPECT_EQ(ArgText(3), "-33.5221");
    EXPECT_EQ(ArgText(4), "");
    EXPECT_EQ(ArgText(5), "");
    EXPECT_EQ(ArgText(0), "");

    char* long_argv[] = {program, third, long_word.data(), third, nullptr};
    SetCommandLine(4, long_argv);
    ASSERT_EQ(ArgCount(), 2); // 8 bytes, a blank, then 118 of the 130
    EXPECT_EQ(ArgText(2), std::string(118, 'w'));
}
