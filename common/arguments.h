// The command-line arguments: argv joined with one blank into a tail of at most 127 bytes,
// which is split on every byte from 0x00 to 0x20. Nothing is quoted or escaped.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

void SetCommandLine(int argc, char** argv);
int ArgCount();
// The n-th argument counted from 1; the empty text beyond ArgCount.
std::string_view ArgText(int n);

// The words of a tail: one byte and a separator each at the most.
struct Words {
    static constexpr std::size_t kLimit = 64;
    std::array<std::string_view, kLimit> word;
    std::size_t count = 0;
};

// The splitting rule on its own, for a tail of at most 127 bytes.
Words SplitCommandTail(std::string_view tail);
