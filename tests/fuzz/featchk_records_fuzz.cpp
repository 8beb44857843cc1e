// featchk's record reader and record rule on any bytes, handed over in pieces of any size (a
// packet socket gives one piece a read, so every piece edge is a block edge for the reader):
// the records are those that cutting the data line by line gives, none longer than 255 bytes,
// and the counts are those of the record rule. Records the sweep passes over must be well formed.
// All of it at every vector level the processor has, and without one.
#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "../featchk/rule_counts.h"
#include "check.h"
#include "datafile.h"
#include "marks.h"
#include "vector.h"

namespace {
int level = 0; // the vector level in use, for the reports

std::vector<std::optional<std::string>> ReadRecords(const std::vector<std::size_t>& pieces,
                                                    const std::string& sent) {
    int ends[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0, "socketpair");
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
        if (at == sent.size()) break;
        const std::size_t size = std::min(piece, sent.size() - at);
        FUZZ_CHECK(write(ends[1], sent.data() + at, size) == ssize_t(size), "send");
        at += size;
    }
    if (at < sent.size())
        FUZZ_CHECK(write(ends[1], sent.data() + at, sent.size() - at) == ssize_t(sent.size() - at),
                   "send the rest");
    close(ends[1]);

    StartRecords(ends[0], false);
    std::vector<std::optional<std::string>> records;
    std::string_view record;
    for (;;) {
        // The records the sweep goes past stand in the list without their bytes.
        for (std::uint64_t n = SkipWellFormed(); n > 0; --n) records.emplace_back();
        if (!NextRecord(record)) break;
        records.emplace_back(record);
    }
    close(ends[0]);
    return records;
}

// The records by the file's rules, cut line by line: up to each carriage return (a line feed
// right after it belongs to the line end), at most 255 bytes kept of a line, a last line without
// a line end still a record, and nothing from the first 0x1A on. Together with the rest of each
// long line and the line ends they are every byte before the first 0x1A.
std::vector<std::string> LinesOf(const std::string& sent) {
    const std::string data = sent.substr(0, sent.find('\x1A'));
    std::vector<std::string> records;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = std::min(data.find('\r', at), data.size());
        records.push_back(data.substr(at, std::min<std::size_t>(end - at, 255)));
        at = end + 1;
        if (at < data.size() && data[at] == '\n') ++at;
    }
    return records;
}

// Records read are those lines; records passed over are well-formed ones.
void CheckRecords(const std::string& sent, const std::vector<std::optional<std::string>>& records) {
    const std::vector<std::string> want = LinesOf(sent);
    FUZZ_CHECK(records.size() == want.size(), "level %d: %zu records, want %zu", level,
               records.size(), want.size());
    for (std::size_t n = 0; n < records.size(); ++n) {
        if (records[n]) {
            FUZZ_CHECK(*records[n] == want[n], "level %d: record %zu is \"%s\", want \"%s\"", level,
                       n + 1, records[n]->c_str(), want[n].c_str());
        } else {
            const Counts counts = RuleCounts(want[n]);
            FUZZ_CHECK(counts.quotecount == 2 && counts.commacount == 4,
                       "level %d: record %zu \"%s\" passed over, with %d quote marks and %d commas",
                       level, n + 1, want[n].c_str(), counts.quotecount, counts.commacount);
        }
    }
}

void CheckCounts(const std::string& record) {
    const auto [quotes, commas] = RuleCounts(record);
    const Counts got = CountMarks(record);
    FUZZ_CHECK(got.quotecount == quotes && got.commacount == commas,
               "level %d: \"%s\" counted %d quote marks and %d commas, want %d and %d", level,
               record.c_str(), got.quotecount, got.commacount, quotes, commas);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::vector<std::size_t> pieces;
    for (int n = data.ConsumeIntegralInRange(0, 16); n > 0; --n)
        pieces.push_back(data.ConsumeIntegralInRange<std::size_t>(1, 300));
    const std::string sent = data.ConsumeRemainingBytesAsString();
    for (const Level next :
         {Level::kScalar, Level::kSwar, Level::kSse2, Level::kAvx2, Level::kAvx512, Level::kNeon}) {
        if (!UseLevel(next)) continue;
        level = static_cast<int>(next);
        const std::vector<std::optional<std::string>> records = ReadRecords(pieces, sent);
        CheckRecords(sent, records);
        for (const std::optional<std::string>& record : records)
            if (record) CheckCounts(*record);
    }
    return 0;
}
