// The command-line arguments: argv joined with one blank into a tail of at most 127 bytes,
// which is split on every byte from 0x00 to 0x20. Nothing is quoted or escaped.
#pragma once

#include <string_view>
#include <vector>

void SetCommandLine(int argc, char** argv);
int ArgCount();
// The n-th argument counted from 1; the empty text beyond ArgCount.
std::string_view ArgText(int n);

// The splitting rule on its own.
std::vector<std::string_view> SplitCommandTail(std::string_view tail);
