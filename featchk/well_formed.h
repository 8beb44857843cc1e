// A sweep over runs of well-formed records many bytes at a time, so that only the stretches
// holding a faulty record are read record by record.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kProofStretch = 4096;

// The most bytes a record holds; the rest of a longer line is skipped.
inline constexpr std::size_t kRecordSize = 255;

// data starts at the first byte of a record (or at the line feed of the line end before it)
// and holds no end-of-data byte 0x1A. Returns the length of a prefix made of whole lines, each
// ended by its carriage return, whose records are all well formed and at most 255 bytes long,
// and adds the number of those records to records. The prefix may stop short of the longest
// such one: at most kProofStretch bytes before a faulty record or a long line, and at 0 on a
// processor without vector instructions (or a build capped below them).
std::size_t WellFormedPrefix(const char* data, std::size_t size, std::uint64_t& records);
