// featchk's vector levels, each that this processor has, against the record-by-record reader and
// the record rule: the mark counting of single records, the proof of well-formed lines, and the
// whole reader over a file, whose blocks are read ahead, with a read that fails after several. A
// plain program without a test framework, so that a cross build runs it under an emulator too.
// Prints each failure; the exit status is 1 when there was one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "datafile.h"
#include "marks.h"
#include "rule_counts.h"
#include "vector.h"
#include "well_formed.h"

namespace {
struct NamedLevel {
    Level level;
    const char* name;
};
constexpr NamedLevel kLevels[] = {{Level::kSwar, "swar"},
                                  {Level::kSse2, "sse2"},
                                  {Level::kAvx2, "avx2"},
                                  {Level::kAvx512, "avx512"},
                                  {Level::kNeon, "neon"}};

int failures = 0;

void Fail(const char* level, const std::string& what, const std::string& data) {
    if (++failures > 20) return;
    std::string shown;
    for (const char c : data.substr(0, 300)) {
        shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    std::fprintf(stderr, "%s: %s\n  on \"%s\"%s\n", level, what.c_str(), shown.c_str(),
                 data.size() > 300 ? "..." : "");
}

// The same cases on every run.
std::uint64_t seed = 0x9E3779B97F4A7C15ull;
std::size_t Random(std::size_t below) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<std::size_t>(seed % below);
}

bool WellFormed(const std::string& record) {
    const Counts counts = RuleCounts(record);
    return counts.quotecount == 2 && counts.commacount == 4;
}

// A well-formed record: sometimes a field in front, a quoted name sometimes with commas inside,
// four fields after it.
std::string GoodRecord() {
    std::string record = Random(3) == 0 ? std::to_string(Random(100000)) + "," : "";
    record += '"' + std::string(Random(30), 'n');
    if (Random(4) == 0) record += ", no.";
    // Appended piece by piece: "text" + std::string&& sets off a false warning of GCC 12 on s390x.
    record += "\",-";
    record += std::to_string(Random(90)) + ".5," + std::to_string(Random(180)) + ",PEAK,";
    return record + std::string(Random(12), '7');
}

// A record that breaks the rule in one of the ways it can be broken, or a well-formed one.
std::string AnyRecord() {
    std::string record = GoodRecord();
    const std::size_t first = record.find('"');
    switch (Random(9)) {
    case 0:
        return record.erase(first, 1); // one quote mark
    case 1:
        return record.insert(Random(record.size() + 1), 1, '"'); // three
    case 2:
        return record + ",\""; // three, and five commas
    case 3:
        return record.erase(record.rfind(','), 1); // three commas
    case 4:
        return record + ",x"; // five commas
    case 5:
        return record.insert(Random(record.size() + 1), 2, '"'); // four quote marks
    case 6:
        return ""; // an empty line
    default:
        return record;
    }
}

// Lines of records, each ended by a carriage return and mostly a line feed.
std::string Lines(const std::vector<std::string>& records) {
    std::string data;
    for (const std::string& record : records) data += record + (Random(8) == 0 ? "\r" : "\r\n");
    return data;
}

// Bytes with marks where they are, x elsewhere.
std::string Marked(std::size_t size, const std::vector<std::pair<std::size_t, char>>& marks) {
    std::string record(size, 'x');
    for (const auto& [at, mark] : marks) record[at] = mark;
    return record;
}

// Each level's count of the marks of a record is the reader's: records with marks on and around
// the edges of 16, 32 and 64 bytes, and random ones up to the longest record.
void CountsMatch(const NamedLevel& named, const Kernels& kernels) {
    std::vector<std::string> records = {"", "\"", "\"\"", "\",\",,,,", "\"\",,,,", ",,,,\"\","};
    for (std::size_t edge : {15, 16, 31, 32, 63, 64, 127, 128, 191, 192}) {
        records.push_back(Marked(edge + 2, {{edge - 1, '"'}, {edge, '"'}, {edge + 1, ','}}));
        records.push_back(Marked(255, {{0, '"'}, {edge, '"'}, {edge - 1, ','}, {edge + 1, ','}}));
        records.push_back(Marked(edge, {{edge - 1, '"'}}));
    }
    records.push_back(std::string(255, ','));
    records.push_back(std::string(255, '"'));
    records.push_back("\"" + std::string(253, ',') + "\"");
    for (int n = 0; n < 3000; ++n) {
        std::string record(Random(256), 'x');
        for (char& c : record) c = "\"\",,,x\n"[Random(7)];
        records.push_back(record);
    }
    for (const std::string& record : records) {
        const Counts want = RuleCounts(record);
        const Counts got = kernels.count_marks(record);
        if (got.quotecount != want.quotecount || got.commacount != want.commacount)
            Fail(named.name,
                 "counted " + std::to_string(got.quotecount) + " quote marks and " +
                     std::to_string(got.commacount) + " commas, want " +
                     std::to_string(want.quotecount) + " and " + std::to_string(want.commacount),
                 record);
    }
}

// Whole lines are proved exactly when each is well formed. Lines of up to 189 bytes are always
// judged; a longer one may be left to the reader, one longer than a record always is.
void ProofsMatch(const NamedLevel& named, const Kernels& kernels) {
    struct Case {
        std::string data;
        bool well_formed;
        std::size_t lines;
    };
    std::vector<Case> cases;
    const auto add = [&cases](const std::vector<std::string>& records) {
        bool all = true;
        for (const std::string& record : records) all = all && WellFormed(record);
        cases.push_back({Lines(records), all, records.size()});
    };
    // One record of each kind after a well-formed one of every length up to 130 bytes, so that
    // each mark of the second falls on every edge of 16, 32 and 64 bytes.
    const std::vector<std::string> kinds = {
        "\"a\",1,2,3,4",  "\"a,b\",,,,",     "1,2,\"\",3,4,5,6",
        "\"a\",1,2,3",    "\"a\",1,2,3,4,5", "\"a\"\"b\",1,2,3,4",
        "\"a,1,2,3,4",    "a\",1,2,3,4",     "",
        "\"a\",1,2,3,4\""};
    for (std::size_t size = 11; size <= 130; ++size)
        for (const std::string& kind : kinds)
            add({std::string(size - 10, 'n').insert(0, 1, '"') + "\",1,2,3,4", kind, "\"z\",,,,"});
    for (int n = 0; n < 4000; ++n) {
        std::vector<std::string> records;
        for (std::size_t size = 0; size < 4000 - 256;) {
            records.push_back(Random(5) == 0 ? AnyRecord() : GoodRecord());
            size += records.back().size() + 2;
            if (Random(40) == 0) break;
        }
        add(records);
    }
    for (const Case& c : cases) {
        std::uint64_t records = 0;
        const bool proved = kernels.prove_lines(c.data.data(), c.data.size(), records);
        if (proved != c.well_formed || records != (proved ? c.lines : 0))
            Fail(named.name,
                 std::string(proved ? "proved " : "did not prove ") + std::to_string(c.lines) +
                     " lines, counting " + std::to_string(records),
                 c.data);
    }
    // A line longer than a record is never proved, however its first 255 bytes read.
    for (std::size_t size = 256; size < 400; size += 7) {
        const std::string data =
            Lines({"\"a\",1,2,3,4", "\"a\",1,2,3," + std::string(size - 9, '4')});
        std::uint64_t records = 0;
        if (kernels.prove_lines(data.data(), data.size(), records))
            Fail(named.name, "proved a line of " + std::to_string(size) + " bytes", data);
    }
}

struct Report {
    std::vector<std::string> faulty; // number, text and counts of each faulty record
    std::uint64_t records = 0;
    std::uint64_t passed_over = 0;
};

// The reader over a file, as featchk runs it.
Report Read(const std::string& data) {
    char name[] = "/tmp/levels_test.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        std::perror("levels_test: a scratch file");
        std::exit(2);
    }
    unlink(name);
    StartRecords(fd, true);
    Report report;
    std::string_view record;
    for (;;) {
        const std::uint64_t skipped = SkipWellFormed();
        report.records += skipped;
        report.passed_over += skipped;
        if (!NextRecord(record)) break;
        ++report.records;
        const Counts counts = CountMarks(record);
        if (counts.quotecount != 2 || counts.commacount != 4)
            report.faulty.push_back(std::to_string(report.records) + " " + std::string(record) +
                                    " " + std::to_string(counts.quotecount) + " " +
                                    std::to_string(counts.commacount));
    }
    close(fd);
    return report;
}

// The data of the reader's test: runs of well-formed lines with faulty records, long lines and
// lines ended by a carriage return alone on and around the edges of the sweep's stretches and of
// the reader's blocks, a line feed inside a record, and an end-of-data byte before some more.
std::string ReaderData() {
    std::string data;
    const auto fill_to = [&data](std::size_t size) {
        while (data.size() < size) data += GoodRecord() + "\r\n";
    };
    for (std::size_t edge = 4096; edge < 700000; edge += edge < 300000 ? 4096 * 7 + 64 : 65536) {
        fill_to(edge - Random(80));
        data += AnyRecord() + (Random(2) == 0 ? "\r" : "\r\n");
        if (Random(6) == 0)
            data += "\"long\",1,2,3,4" + std::string(300 + Random(300), 'x') + "\r\n";
        if (Random(6) == 0) data += "\"line\nfeed\",1,2,3,4\r\n";
    }
    fill_to(262144 - 20);
    data += "\"across the block\",1,2,3,4\r\n";
    fill_to(720000);
    return data + "\"last\",1,2,3,4\r\n\"cut\",1\x1A,2,3,4\r\n\"after\",,,\r\n";
}

// The report by the file's rules, from the data cut line by line.
Report ByRules(const std::string& data) {
    Report report;
    const std::string kept = data.substr(0, data.find('\x1A'));
    for (std::size_t at = 0; at < kept.size();) {
        const std::size_t cr = std::min(kept.find('\r', at), kept.size());
        const std::string record = kept.substr(at, std::min<std::size_t>(cr - at, 255));
        ++report.records;
        const Counts counts = CountMarks(record);
        if (counts.quotecount != 2 || counts.commacount != 4)
            report.faulty.push_back(std::to_string(report.records) + " " + record + " " +
                                    std::to_string(counts.quotecount) + " " +
                                    std::to_string(counts.commacount));
        at = cr + 1;
        if (at < kept.size() && kept[at] == '\n') ++at;
    }
    return report;
}

// A read that fails after several blocks of a regular file: the reader goes through every record
// before the failure, then ends the run with the read failure's report. The file is this
// process's own memory, read up to a page that is not mapped (pages are 8 KiB on some
// processors, 64 KiB on others).
void ReadFailureAfterBlocks() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 3 * 262144 + 65536 + page;
    char* const memory = static_cast<char*>(
        mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    auto* const records = static_cast<std::uint64_t*>(
        mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    int output[2];
    if (memory == MAP_FAILED || records == MAP_FAILED || munmap(memory + size, page) != 0 ||
        pipe(output) != 0) {
        std::perror("levels_test: memory to read");
        std::exit(2);
    }
    std::string data;
    while (data.size() + 100 < size)
        data += Random(9) == 0 ? "\"a\",1,2\r\n" : GoodRecord() + "\r\n";
    data += std::string(size - data.size() - 2, 'x') + "\r\n";
    std::copy(data.begin(), data.end(), memory);
    // An emulator's /proc/self/mem is its own memory, not the program's.
    const int mem = open("/proc/self/mem", O_RDONLY);
    char first[16] = {}, after;
    const bool readable = mem >= 0 &&
                          pread(mem, first, sizeof first, reinterpret_cast<off_t>(memory)) ==
                              static_cast<ssize_t>(sizeof first) &&
                          data.compare(0, sizeof first, first, sizeof first) == 0 &&
                          pread(mem, &after, 1, reinterpret_cast<off_t>(memory + size)) < 0;
    if (mem >= 0) close(mem);
    if (!readable) {
        std::printf("a read failing after several blocks: not tried, /proc/self/mem is not "
                    "this program's memory\n");
        close(output[0]);
        close(output[1]);
        munmap(memory, size);
        munmap(records, page);
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        const int fd = open("/proc/self/mem", O_RDONLY);
        if (fd < 0 || lseek(fd, reinterpret_cast<off_t>(memory), SEEK_SET) < 0) _exit(2);
        StartRecords(fd, true);
        std::string_view record;
        for (;;) {
            *records += SkipWellFormed();
            if (!NextRecord(record)) _exit(0);
            ++*records;
        }
    }
    close(output[1]);
    std::string shown;
    char piece[256];
    for (ssize_t got; (got = read(output[0], piece, sizeof piece)) > 0;) shown.append(piece, got);
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const std::uint64_t want = ByRules(data).records;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 5 ||
        shown != "Runtime error 005 at 0001:0020.\r\n" || *records != want)
        Fail("-",
             "a failed read after " + std::to_string(*records) + " of " + std::to_string(want) +
                 " records ended with status " + std::to_string(status) + " and \"" + shown + "\"",
             "");
    munmap(memory, size);
    munmap(records, page);
}

// The reader with each level reports what it reports without one, and the level's sweep passes
// over most of the records.
void ReaderMatches(const NamedLevel& named, const std::string& data, const Report& want) {
    UseLevel(named.level);
    const Report got = Read(data);
    if (got.faulty != want.faulty || got.records != want.records)
        Fail(named.name,
             "the reader found " + std::to_string(got.faulty.size()) + " faulty records of " +
                 std::to_string(got.records) + ", want " + std::to_string(want.faulty.size()) +
                 " of " + std::to_string(want.records),
             data);
    if (got.passed_over < want.records / 2)
        Fail(named.name, "the sweep passed over only " + std::to_string(got.passed_over), data);
}
} // namespace

int main() {
    const std::string data = ReaderData();
    UseLevel(Level::kScalar);
    const Report want = Read(data);
    if (want.passed_over != 0) Fail("scalar", "the sweep passed over records", data);
    if (const Report rules = ByRules(data);
        want.faulty != rules.faulty || want.records != rules.records)
        Fail("scalar", "the reader's report is not the rules' report", data);
    ReadFailureAfterBlocks();
    int levels = 0;
    for (const NamedLevel& named : kLevels) {
        const Kernels* const kernels = LevelKernels(named.level);
        if (kernels == nullptr) continue;
        std::printf("level %s\n", named.name);
        ++levels;
        CountsMatch(named, *kernels);
        ProofsMatch(named, *kernels);
        ReaderMatches(named, data, want);
    }
#if defined(__x86_64__) || defined(__aarch64__)
    if (levels == 0) Fail("-", "no level to test on a processor family that has them", "");
#endif
    if (failures > 0) std::fprintf(stderr, "%d failures\n", failures);
    return failures > 0 ? 1 : 0;
}
