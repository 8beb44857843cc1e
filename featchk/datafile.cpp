#include "datafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run.h"
#include "signals.h"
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
// A few blocks, so that the next ones can be read while one is checked (see ReadAhead).
constexpr std::size_t kRingSize = 4;
char blocks[kRingSize][kBlockSize];
char* block = blocks[0];
std::size_t at = 0; // the unread data is block[at, end)
std::size_t end = 0;
bool started = false;         // the first block has been read
bool may_read_ahead = false;  // on two threads, once the first block is full
int read_error = 0;           // of the read after the data in the block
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

// A regular file longer than a block is read ahead: a helper thread and the checking thread
// both read the blocks after the one being checked into the ring, each taking the next block
// nobody has taken, so that the kernel's copy of the file runs on two processors at once. The
// records are still checked one after the other, each block in turn, and a block's read failure
// is reported when the checking reaches it. Blocks are numbered from the first, which the plain
// read filled into blocks[0]; block n > 0 lies at origin + (n - 1) * kBlockSize.
struct Filled {
    std::uint64_t number = UINT64_MAX; // the block the ring slot holds
    std::size_t size = 0;              // of the data, up to a 0x1A
    int error = 0;                     // of a failed read after the data
};
struct ReadAhead {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t filled = PTHREAD_COND_INITIALIZER; // a block came in
    pthread_cond_t freed = PTHREAD_COND_INITIALIZER;  // a slot was freed, or stop was set
    pthread_t helper{};
    bool running = false;
    bool stop = false;
    off_t origin = 0;
    std::uint64_t current = 0;       // the block being checked; its slot is in use
    std::uint64_t next = 1;          // the next block nobody has taken
    std::uint64_t last = UINT64_MAX; // the block the data ends in, once a read has found it
    Filled slots[kRingSize];
} ahead;

bool MayTake() {
    return ahead.next <= ahead.last && ahead.next < ahead.current + kRingSize;
}

// Reads block number n whole, short only where the data ends, and stores it: the lock is held
// on entry and on return, not during the read.
void Fill(std::uint64_t n) {
    pthread_mutex_unlock(&ahead.lock);
    char* const to = blocks[n % kRingSize];
    const off_t from = ahead.origin + static_cast<off_t>((n - 1) * kBlockSize);
    Filled got{n, 0, 0};
    while (got.size < kBlockSize) {
        const ssize_t size =
            pread(file, to + got.size, kBlockSize - got.size, from + static_cast<off_t>(got.size));
        if (size < 0 && errno == EINTR) continue;
        if (size < 0) got.error = errno;
        if (size <= 0) break;
        got.size += static_cast<std::size_t>(size);
    }
    bool ends = got.error != 0 || got.size < kBlockSize;
    if (const void* stop = std::memchr(to, kEndOfData, got.size)) {
        got.size = static_cast<std::size_t>(static_cast<const char*>(stop) - to);
        got.error = 0; // the data ended before the failure
        ends = true;
    }
    pthread_mutex_lock(&ahead.lock);
    ahead.slots[n % kRingSize] = got;
    if (ends) ahead.last = std::min(ahead.last, n);
    pthread_cond_signal(&ahead.filled);
}

void* ReadAheadHelper(void*) {
    pthread_mutex_lock(&ahead.lock);
    for (;;) {
        while (!ahead.stop && !MayTake()) pthread_cond_wait(&ahead.freed, &ahead.lock);
        if (ahead.stop) break;
        Fill(ahead.next++);
    }
    pthread_mutex_unlock(&ahead.lock);
    return nullptr;
}

// After a whole first block: reads ahead when the file is a regular one and a helper can start.
void StartReadingAhead() {
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) return;
    ahead.origin = lseek(file, 0, SEEK_CUR);
    if (ahead.origin < 0) return;
    ahead.current = 0;
    ahead.next = 1;
    ahead.last = UINT64_MAX;
    ahead.stop = false;
    for (Filled& slot : ahead.slots) slot = {};
    ahead.running = StartQuietThread(ahead.helper, ReadAheadHelper);
}

void StopReadingAhead() {
    if (!ahead.running) return;
    pthread_mutex_lock(&ahead.lock);
    ahead.stop = true;
    pthread_cond_signal(&ahead.freed);
    pthread_mutex_unlock(&ahead.lock);
    pthread_join(ahead.helper, nullptr);
    ahead.running = false;
}

// The next block from the ring, read here when it is not in yet and nobody has taken it.
void NextBlockAhead() {
    pthread_mutex_lock(&ahead.lock);
    ++ahead.current;
    pthread_cond_signal(&ahead.freed);
    const Filled* slot = &ahead.slots[ahead.current % kRingSize];
    while (slot->number != ahead.current) {
        if (MayTake())
            Fill(ahead.next++);
        else
            pthread_cond_wait(&ahead.filled, &ahead.lock);
    }
    const Filled got = *slot;
    const bool ends = ahead.current == ahead.last;
    pthread_mutex_unlock(&ahead.lock);
    if (ends) StopReadingAhead();
    block = blocks[ahead.current % kRingSize];
    at = sweep_from = 0;
    end = got.size;
    last_block = ends;
    read_error = got.error;
}

// The next block, read here: a read that fails leaves the block empty with its error.
void ReadBlock() {
    const bool first_block = !started;
    started = true;
    ssize_t got;
    do got = read(file, block, kBlockSize);
    while (got < 0 && errno == EINTR);
    at = sweep_from = end = 0;
    if (got < 0) {
        read_error = errno;
        return;
    }
    end = static_cast<std::size_t>(got);
    if (got == 0) last_block = true;
    if (const void* stop = std::memchr(block, kEndOfData, end)) {
        end = static_cast<std::size_t>(static_cast<const char*>(stop) - block);
        last_block = true;
    }
    // Only a file that fills its first block is worth a thread.
    if (first_block && may_read_ahead && end == kBlockSize) StartReadingAhead();
}

// Makes unread data available; false at the end of the data. A block may hold no data before
// its read failed or the data ended: the failure is reported once the data before it is checked.
bool MoreData() {
    while (at == end) {
        if (read_error != 0) RunFailure(read_error, kReadFailed);
        if (last_block) return false;
        if (ahead.running)
            NextBlockAhead();
        else
            ReadBlock();
    }
    return true;
}
} // namespace

void OpenDataFile(bool read_ahead) {
    file = open(kName, O_RDONLY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) file = OpenMatching();
    // A folder opens like a file; its first read fails (EISDIR), after the header is shown.
    if (file < 0) RunFailure(errno, kOpenFailed);
    StartRecords(file, read_ahead);
}

void StartRecords(int fd, bool read_ahead) {
    StopReadingAhead();
    file = fd;
    may_read_ahead = read_ahead;
    block = blocks[0];
    at = end = sweep_from = sweep_misses = 0;
    started = last_block = skip_line_feed = false;
    read_error = 0;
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
    StopReadingAhead();
    if (close(file) != 0) RunFailure(errno, kCloseFailed);
}
