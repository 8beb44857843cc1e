#include "datafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "run.h"
#include "well_formed.h"

namespace {
constexpr char kName[] = "Vantrel.doc";
constexpr std::size_t kBlockSize = 256 * 1024;
constexpr char kEndOfData = 0x1A;

// Fixed so that the failure report stays the same from build to build.
constexpr Location kOpenFailed{0x0001, 0x0010};
constexpr Location kReadFailed{0x0001, 0x0020};
constexpr Location kCloseFailed{0x0001, 0x0030};

int file = -1;
char block[kBlockSize];
std::size_t at = 0; // the unread data is block[at, end)
std::size_t end = 0;
bool last_block = false;      // 0x1A or the physical end has been reached: nothing more is read
bool skip_line_feed = false;  // the previous record ended with a carriage return
std::size_t sweep_from = 0;   // where the next sweep over well-formed lines may start
std::size_t sweep_misses = 0; // sweeps in a row that proved nothing
char line[kRecordSize];       // a record whose line goes on past the block

// Opens the file in the current folder whose name matches kName ignoring case (as copied from
// media that keeps names in capitals); the first in byte order when there are several. Without
// one the file is missing; a folder that cannot be listed is the failure itself (errno set).
int OpenMatching() {
    DIR* folder = opendir(".");
    char chosen[sizeof kName] = "";
    if (folder == nullptr) return -1;
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, kName) == 0 &&
            (chosen[0] == '\0' || std::strcmp(entry->d_name, chosen) < 0))
            std::strcpy(chosen, entry->d_name);
    }
    const int listing_failed = errno;
    closedir(folder);
    if (listing_failed != 0 || chosen[0] == '\0') {
        errno = listing_failed != 0 ? listing_failed : ENOENT;
        return -1;
    }
    return open(chosen, O_RDONLY | O_CLOEXEC);
}

// Makes unread data available; false at the end of the data.
bool MoreData() {
    if (at < end) return true;
    if (last_block) return false;
    ssize_t got;
    do got = read(file, block, kBlockSize);
    while (got < 0 && errno == EINTR);
    if (got < 0) RunFailure(errno, kReadFailed);
    at = 0;
    sweep_from = 0;
    end = static_cast<std::size_t>(got);
    if (got == 0) last_block = true;
    if (const void* stop = std::memchr(block, kEndOfData, end)) {
        end = static_cast<std::size_t>(static_cast<const char*>(stop) - block);
        last_block = true;
    }
    return at < end;
}
} // namespace

void OpenDataFile() {
    file = open(kName, O_RDONLY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) file = OpenMatching();
    // A folder opens like a file; its first read fails (EISDIR), after the header is shown.
    if (file < 0) RunFailure(errno, kOpenFailed);
    StartRecords(file);
}

void StartRecords(int fd) {
    file = fd;
    at = end = sweep_from = sweep_misses = 0;
    last_block = skip_line_feed = false;
}

std::uint64_t SkipWellFormed() {
    if (at < sweep_from || !MoreData()) return 0;
    std::uint64_t records = 0;
    const std::size_t proved = WellFormedPrefix(block + at, end - at, records);
    at += proved;
    if (proved > 0) skip_line_feed = true;
    // Where the sweep stopped, the lines of its next stretch are read one by one; more of them
    // each time it proves nothing in a row, as in a file of mostly faulty records.
    sweep_misses = proved > 0 ? 0 : std::min<std::size_t>(sweep_misses + 1, 64);
    sweep_from = at + kProofStretch * (sweep_misses + 1);
    return records;
}

bool NextRecord(std::string_view& record) {
    if (!MoreData()) return false;
    if (skip_line_feed) {
        skip_line_feed = false;
        if (block[at] == '\n') {
            ++at;
            if (!MoreData()) return false;
        }
    }
    const char* start = block + at;
    auto cr = static_cast<const char*>(std::memchr(start, '\r', end - at));
    if (cr != nullptr) { // the whole line is in this block
        at = static_cast<std::size_t>(cr - block) + 1;
        skip_line_feed = true;
        record = {start, std::min(static_cast<std::size_t>(cr - start), kRecordSize)};
        return true;
    }
    // The line goes on in the next block: keep its first bytes until its end turns up.
    std::size_t kept = 0;
    for (;;) {
        const std::size_t size = cr != nullptr ? static_cast<std::size_t>(cr - start) : end - at;
        const std::size_t taken = std::min(size, kRecordSize - kept);
        std::memcpy(line + kept, start, taken);
        kept += taken;
        if (cr != nullptr) {
            at = static_cast<std::size_t>(cr - block) + 1;
            skip_line_feed = true;
            break;
        }
        at = end;
        if (!MoreData()) break;
        start = block + at;
        cr = static_cast<const char*>(std::memchr(start, '\r', end - at));
    }
    record = {line, kept};
    return true;
}

void CloseDataFile() {
    if (close(file) != 0) RunFailure(errno, kCloseFailed);
}
