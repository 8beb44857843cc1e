/*
 * Builds the command tail from argv as the header describes and keeps it, with its words, in
 * file-level state. SetCommandLine must run before ArgCount or ArgText, which only read the stored
 * words. Each word is a view into the static tail buffer, so it stays valid for the run but
 * changes when SetCommandLine is called again.
 */
#include "arguments.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr std::size_t kTailLimit = 127;

std::array<char, kTailLimit> tail_bytes;
std::string_view tail;
Words arguments;

bool IsSeparator(char byte) {
    return static_cast<unsigned char>(byte) <= 0x20;
}
} // namespace

Words SplitCommandTail(std::string_view text) {
    Words parts;
    std::size_t i = 0;
    // Splitting stops at Words::kLimit words, and any text after the last word kept is dropped.
    while (i < text.size() && parts.count < Words::kLimit) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        if (i > start) parts.word[parts.count++] = std::string_view(text.data() + start, i - start);
    }
    return parts;
}

void SetCommandLine(int argc, char** argv) {
    std::size_t used = 0;
    for (int i = 1; i < argc && used < kTailLimit; ++i) {
        if (i > 1) tail_bytes[used++] = ' ';
        // Each argument gets only what is left of the 127 bytes. For example, with 125 bytes used,
        // the joining blank takes one byte and the next argument keeps just its first byte.
        const std::size_t length = std::min(std::strlen(argv[i]), kTailLimit - used);
        std::memcpy(tail_bytes.data() + used, argv[i], length);
        used += length;
    }
    tail = std::string_view(tail_bytes.data(), used);
    arguments = SplitCommandTail(tail);
}

int ArgCount() {
    return static_cast<int>(arguments.count);
}

std::string_view ArgText(int n) {
    if (n < 1 || n > ArgCount()) return {};
    return arguments.word[static_cast<std::size_t>(n - 1)];
}
