/*
 * Proves the data in stretches of at most kProofStretch bytes with the chosen kernels'
 * prove_lines. It stops at the first stretch that is rejected or has no carriage return, and with
 * no kernels it proves nothing.
 */
#include "well_formed.h"

#include <algorithm>
#include <cstring>

#include "vector.h"

std::size_t WellFormedPrefix(const char* data, std::size_t size, std::uint64_t& records) {
    const Kernels* const kernels = ChosenKernels();
    if (kernels == nullptr) return 0;
    std::size_t proved = 0;
    while (proved < size) {
        const char* const from = data + proved;
        // Each stretch is cut back to its last carriage return, so it holds only whole lines.
        const void* const end = memrchr(from, '\r', std::min(size - proved, kProofStretch));
        if (end == nullptr) break;
        const std::size_t length =
            static_cast<std::size_t>(static_cast<const char*>(end) - from) + 1;
        if (!kernels->prove_lines(from, length, records)) break;
        proved += length;
    }
    return proved;
}
