// The record rule: of a record's bytes only quote marks and commas count.
#pragma once

#include <string_view>

struct Counts {
    int quotecount;
    int commacount; // commas after the second quote mark
};

// The quote marks of a record of at most 255 bytes, and the commas after its second quote mark
// (none when it has fewer than two).
Counts CountMarks(std::string_view dataline);
