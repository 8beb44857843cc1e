#include "marks.h"

#include <cstdint>
#include <cstring>

#include "vector.h"

Counts CountMarks(std::string_view dataline) {
    if (const Kernels* const kernels = ChosenKernels()) return kernels->count_marks(dataline);
    const char* const end = dataline.data() + dataline.size();
    const auto first = static_cast<const char*>(std::memchr(dataline.data(), '"', dataline.size()));
    if (first == nullptr) return {0, 0};
    const auto second = static_cast<const char*>(std::memchr(first + 1, '"', end - first - 1));
    if (second == nullptr) return {1, 0};
    // A record holds at most 255 bytes, so byte-wide counts cannot overflow; they let the
    // compiler count 16 bytes at a time.
    std::uint8_t quotes = 2, commas = 0;
    for (const char* c = second + 1; c < end; ++c) {
        quotes += *c == '"';
        commas += *c == ',';
    }
    return {quotes, commas};
}
