// featchk's record reader and record rule on any bytes, handed over in pieces of any size (a
// packet socket gives one piece a read, so every piece edge is a block edge for the reader):
// no record is longer than 255 bytes, the records and the bytes skipped account for every byte
// before the first 0x1A, and the counts are those of the record rule.
#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "check.h"
#include "datafile.h"
#include "marks.h"

namespace {
std::vector<std::string> ReadRecords(FuzzedDataProvider& data, std::string& sent) {
    std::vector<std::size_t> pieces;
    for (int n = data.ConsumeIntegralInRange(0, 16); n > 0; --n)
        pieces.push_back(data.ConsumeIntegralInRange<std::size_t>(1, 300));
    sent = data.ConsumeRemainingBytesAsString();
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

    StartRecords(ends[0]);
    std::vector<std::string> records;
    std::string_view record;
    while (NextRecord(record)) records.emplace_back(record);
    close(ends[0]);
    return records;
}

// Walks the data as the records say: each record's bytes, then (for a record of 255 bytes) the
// rest of its line, then its line end: a carriage return and a line feed right after it.
void CheckRecords(const std::string& sent, const std::vector<std::string>& records) {
    const std::string data = sent.substr(0, sent.find('\x1A'));
    std::size_t at = 0;
    for (std::size_t n = 0; n < records.size(); ++n) {
        const std::string& record = records[n];
        FUZZ_CHECK(at < data.size() && record.size() <= 255 &&
                       record.find('\r') == std::string::npos &&
                       data.compare(at, record.size(), record) == 0,
                   "record %zu (%zu bytes) is not the data at %zu", n + 1, record.size(), at);
        at += record.size();
        if (record.size() == 255) at = std::min(data.find('\r', at), data.size());
        FUZZ_CHECK(at == data.size() || data[at] == '\r', "record %zu ends before its line", n + 1);
        if (at == data.size()) continue;
        ++at; // the carriage return
        if (at < data.size() && data[at] == '\n') ++at;
    }
    FUZZ_CHECK(at == data.size(), "%zu records account for %zu of %zu bytes", records.size(), at,
               data.size());
}

// Quote marks anywhere, commas after the second quote mark.
void CheckCounts(const std::string& record) {
    const std::size_t first = record.find('"');
    const std::size_t second = first == std::string::npos ? first : record.find('"', first + 1);
    const int quotes = static_cast<int>(std::count(record.begin(), record.end(), '"'));
    const int commas =
        second == std::string::npos
            ? 0
            : static_cast<int>(std::count(record.begin() + second, record.end(), ','));
    const Counts got = CountMarks(record);
    FUZZ_CHECK(got.quotecount == quotes && got.commacount == commas,
               "\"%s\" counted %d quote marks and %d commas, want %d and %d", record.c_str(),
               got.quotecount, got.commacount, quotes, commas);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::string sent;
    const std::vector<std::string> records = ReadRecords(data, sent);
    CheckRecords(sent, records);
    for (const std::string& record : records) CheckCounts(record);
    return 0;
}
