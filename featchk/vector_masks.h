// The sweep and the mark counting on bit masks, a bit a byte for 64 bytes at a time, written once
// for every level. A level's file includes this after defining LEVEL_TARGET (the attribute that
// lets the compiler use its instructions) and then instantiates the routines with its own type
// holding:
//
//     static LEVEL_TARGET Masks Classify(const char* bytes);      // 64 bytes
//     static LEVEL_TARGET Masks ClassifyPart(const char* bytes, std::size_t size); // fewer
//     static LEVEL_TARGET std::uint64_t PrefixXor(std::uint64_t bits);
//     static LEVEL_TARGET int PopCount(std::uint64_t bits);
//
// Everything here has internal linkage: each level's file gets its own copy, built with its own
// instructions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "marks.h"
#include "well_formed.h"

namespace {
constexpr std::size_t kChunk = 64; // bytes classified at once
static_assert(kProofStretch <= 64 * kChunk, "one bit of history a chunk");
static_assert((kRecordSize + 1) / kChunk - 1 >= 3,
              "a line longer than a record leaves three whole chunks without a line end");

struct Masks {
    std::uint64_t quotes;
    std::uint64_t commas;
    std::uint64_t ends; // carriage returns
};

// history holds a bit a chunk, the latest lowest, set where the chunk holds a line end. A line
// longer than a record leaves three whole chunks in a row without one. (So do some shorter ones;
// they are left to the record-by-record reader.)
constexpr bool MayHoldLongLine(std::uint64_t history) {
    const std::uint64_t no_end = ~history;
    return (no_end & no_end >> 1 & no_end >> 2) != 0;
}

// Each bit the parity of the set bits up to and including it, for levels without a carry-less
// multiplication.
constexpr std::uint64_t PrefixXorByShifts(std::uint64_t bits) {
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
}

// The number of set bits, for levels without an instruction for it.
constexpr int PopCountByShifts(std::uint64_t bits) {
    bits -= bits >> 1 & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + (bits >> 2 & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>(bits * 0x0101010101010101 >> 56);
}

// The last part of a chunk classified through a copy padded with bytes that are no marks, for
// levels that cannot load fewer than all of its bytes.
template <class Isa> LEVEL_TARGET inline Masks ClassifyCopy(const char* bytes, std::size_t size) {
    alignas(kChunk) char part[kChunk] = {};
    std::memcpy(part, bytes, size);
    return Isa::Classify(part);
}

// The classified chunk at data[at, size).
template <class Isa>
LEVEL_TARGET inline Masks ChunkAt(const char* data, std::size_t at, std::size_t size) {
    if (size - at >= kChunk) return Isa::Classify(data + at);
    return Isa::ClassifyPart(data + at, size - at);
}

// For each seed, the first event (comma or line end) after it; carry takes an unfinished search
// on to the next chunk. Setting the bits of the non-events and of the seeds and adding the seeds
// carries each seed's bit up through the non-events to the next event.
LEVEL_TARGET inline std::uint64_t NextEvent(std::uint64_t events, std::uint64_t seeds,
                                            unsigned char& carry) {
#if defined(__x86_64__)
    unsigned long long sum;
    carry = _addcarry_u64(carry, ~events | seeds, seeds, &sum);
#else
    std::uint64_t sum;
    const bool out = __builtin_add_overflow(~events | seeds, seeds, &sum);
    carry = __builtin_add_overflow(sum, carry, &sum) || out;
#endif
    return sum & events;
}

// A line is well formed when its quote marks number two and the commas and the line end after the
// second quote mark are four commas and then the line end. Across the stretch that is: no line
// end while a line's quote marks are open (an odd number so far); second quote marks and line
// ends take turns; from each second quote mark on, the first four commas-or-line-ends are commas,
// and they are all the commas between it and the line end.
template <class Isa>
LEVEL_TARGET inline bool ProveLinesOnMasks(const char* data, std::size_t size,
                                           std::uint64_t& records) {
    std::uint64_t quoted = 0;      // all ones while a first quote mark waits for the second
    std::uint64_t after = 0;       // all ones from a second quote mark to the line end
    unsigned char carries[4] = {}; // of the searches for the four commas
    std::uint64_t faults = 0;
    std::uint64_t history = ~0ull;
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < size; at += kChunk) {
        const Masks m = ChunkAt<Isa>(data, at, size);
        const std::uint64_t open = Isa::PrefixXor(m.quotes) ^ quoted;
        quoted = -(open >> 63);
        const std::uint64_t second = m.quotes & ~open;
        const std::uint64_t closed = Isa::PrefixXor(second | m.ends) ^ after;
        after = -(closed >> 63);
        faults |= (m.ends & open) | (second & ~closed) | (m.ends & closed);
        const std::uint64_t events = m.commas | m.ends;
        std::uint64_t found = second, commas = 0;
        for (unsigned char& carry : carries) {
            found = NextEvent(events, found, carry);
            commas |= found;
        }
        faults |= (commas & m.ends) | (m.commas & closed & ~commas);
        lines += static_cast<std::uint64_t>(Isa::PopCount(m.ends));
        history = history << 1 | (m.ends != 0);
    }
    if (faults != 0 || MayHoldLongLine(history)) return false;
    records += lines;
    return true;
}

// 64 bytes at a time, the quote marks and the commas as bit masks.
template <class Isa> LEVEL_TARGET inline Counts CountMarksOnMasks(std::string_view dataline) {
    int quotecount = 0, commacount = 0;
    for (std::size_t at = 0; at < dataline.size(); at += kChunk) {
        const Masks m = ChunkAt<Isa>(dataline.data(), at, dataline.size());
        std::uint64_t commas = m.commas;
        if (quotecount < 2) {
            // Only the commas after the second quote mark, the lowest of second, count; with
            // none here, none of these.
            const std::uint64_t second = quotecount == 0 ? m.quotes & (m.quotes - 1) : m.quotes;
            commas &= ~(second ^ (second - 1));
        }
        quotecount += Isa::PopCount(m.quotes);
        commacount += Isa::PopCount(commas);
    }
    return {quotecount, commacount};
}
} // namespace
