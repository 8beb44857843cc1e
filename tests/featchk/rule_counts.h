// The record rule as it stands, for checking featchk's counting: quote marks anywhere, commas
// after the second quote mark.
#pragma once

#include <algorithm>
#include <string>

#include "marks.h"

inline Counts RuleCounts(const std::string& record) {
    const std::size_t first = record.find('"');
    const std::size_t second = first == std::string::npos ? first : record.find('"', first + 1);
    const auto quotes = static_cast<int>(std::count(record.begin(), record.end(), '"'));
    const auto commas =
        second == std::string::npos
            ? 0
            : static_cast<int>(std::count(record.begin() + second, record.end(), ','));
    return {quotes, commas};
}
