/*
 * Tests the splitting of a command tail into words and the building of that tail from argv. Split
 * copies the counted words into a vector for comparison. The second test checks three things:
 * SetCommandLine joins arguments with one blank, an empty argument yields no word, and the joined
 * text is cut at 127 bytes. It also checks that ArgText gives an empty string outside 1 to
 * ArgCount.
 */
#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using List = std::vector<std::string_view>;

List Split(std::string_view tail) {
    const Words words = SplitCommandTail(tail);
    return {words.word.begin(), words.word.begin() + words.count};
}
} // namespace

TEST(Arguments, TailSplitsOnEveryByteUpToBlank) {
    EXPECT_EQ(Split("  a\tb"), (List{"a", "b"}));
    EXPECT_EQ(Split("\"12.30\""), (List{"\"12.30\""}));
    // The length is passed explicitly so the NUL stays inside the view. NUL and 0x1F separate
    // words like a blank, while 0x7F, above blank, forms a word.
    EXPECT_EQ(Split(std::string_view("x\0y\x1f"
                                     "z \x7f",
                                     7)),
              (List{"x", "y", "z", "\x7f"}));
    EXPECT_EQ(Split(""), List{});
    EXPECT_EQ(Split(" \t "), List{});
    // The most words a tail of 127 bytes holds: 64 of one byte each.
    std::string most(127, ' ');
    for (std::size_t i = 0; i < most.size(); i += 2) most[i] = 'w';
    EXPECT_EQ(Split(most), List(64, "w"));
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

    // After the 118-byte cut there is no room left for the last argument, so only two words
    // remain.
    char* long_argv[] = {program, third, long_word.data(), third, nullptr};
    SetCommandLine(4, long_argv);
    ASSERT_EQ(ArgCount(), 2); // 8 bytes, a blank, then 118 of the 130
    EXPECT_EQ(ArgText(2), std::string(118, 'w'));
}
