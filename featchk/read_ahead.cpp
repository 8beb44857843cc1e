#include "read_ahead.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Two blocks in turn: the reader checks one while the helper fills the other.
struct Slot {
    char bytes[kReadSize];
    ssize_t got = 0;
    int error = 0;
    bool full = false; // holds a read the reader has not yet taken
};
Slot slots[2];

// Plain structures without destructors: the run may end while the helper waits.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool stop = false;   // the helper is to end after its current read
bool active = false; // the helper runs and its last read has not been taken
int taken = -1;      // the slot the reader holds
int next_slot = 0;   // the slot the reader takes next

void* Helper(void* descriptor) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(descriptor));
    for (int n = 0;; n ^= 1) {
        Slot& slot = slots[n];
        pthread_mutex_lock(&lock);
        while (slot.full || taken == n) pthread_cond_wait(&changed, &lock);
        const bool stopping = stop;
        pthread_mutex_unlock(&lock);
        ssize_t got = 0;
        if (!stopping) {
            do got = read(fd, slot.bytes, kReadSize);
            while (got < 0 && errno == EINTR);
        }
        pthread_mutex_lock(&lock);
        slot.got = got;
        slot.error = got < 0 ? errno : 0;
        slot.full = true;
        pthread_cond_broadcast(&changed);
        pthread_mutex_unlock(&lock);
        if (got <= 0) break;
    }
    close(fd);
    return nullptr;
}

// Takes the reads still to come without using them.
void StopReadAhead() {
    pthread_mutex_lock(&lock);
    stop = true;
    pthread_mutex_unlock(&lock);
    for (const char* data; active;) NextRead(data);
    stop = false;
}
} // namespace

bool StartReadAhead(int fd) {
    StopReadAhead();
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // The helper's own descriptor shares the offset and stays open until it ends.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    for (Slot& slot : slots) slot.full = false;
    taken = -1;
    next_slot = 0;
    // Signals stay with the main thread, as in a run without the helper.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t helper;
    active = pthread_create(&helper, &attributes, Helper,
                            reinterpret_cast<void*>(static_cast<std::intptr_t>(own))) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    if (!active) close(own);
    return active;
}

ssize_t NextRead(const char*& data) {
    pthread_mutex_lock(&lock);
    taken = -1; // the block before is done with
    pthread_cond_broadcast(&changed);
    Slot& slot = slots[next_slot];
    while (!slot.full) pthread_cond_wait(&changed, &lock);
    slot.full = false;
    taken = next_slot;
    next_slot ^= 1;
    pthread_mutex_unlock(&lock);
    if (slot.got <= 0) {
        active = false;
        errno = slot.error;
    }
    data = slot.bytes;
    return slot.got;
}
