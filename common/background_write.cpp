/*
 * Start hands a buffer to a writer thread, started on the first Start, and sets busy_ under lock_.
 * The thread waits on changed_ until busy_ is set, writes outside the lock, then stores result_,
 * clears busy_ and broadcasts. Wait and WaitAtSignal return once busy_ is false again.
 */
#include "background_write.h"

#include <ctime>

#include "signals.h"
#include "write_all.h"

bool BackgroundWrite::Start(int fd, const char* data, std::size_t size) {
    if (!running_) running_ = StartQuietThread(thread_, Writer, this);
    if (!running_) return false;
    pthread_mutex_lock(&lock_);
    fd_ = fd;
    data_ = data;
    size_ = size;
    // The release store pairs with the acquire load in WaitAtSignal, so fd_, data_ and size_ are
    // visible before busy_ reads true.
    busy_.store(true, std::memory_order_release);
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
    return true;
}

int BackgroundWrite::Wait() {
    if (!running_) return 0;
    pthread_mutex_lock(&lock_);
    while (busy_.load(std::memory_order_relaxed)) pthread_cond_wait(&changed_, &lock_);
    const int result = result_;
    result_ = 0;
    pthread_mutex_unlock(&lock_);
    return result;
}

int BackgroundWrite::WaitAtSignal() const {
    const timespec pause{0, 100000};
    while (busy_.load(std::memory_order_acquire)) nanosleep(&pause, nullptr);
    return result_;
}

void* BackgroundWrite::Writer(void* self) {
    auto& write = *static_cast<BackgroundWrite*>(self);
    pthread_mutex_lock(&write.lock_);
    for (;;) {
        while (!write.busy_.load(std::memory_order_relaxed))
            pthread_cond_wait(&write.changed_, &write.lock_);
        // The lock is dropped for the write itself, so Wait can take it and check busy_ meanwhile.
        pthread_mutex_unlock(&write.lock_);
        const int result = WriteAll(write.fd_, write.data_, write.size_);
        pthread_mutex_lock(&write.lock_);
        write.result_ = result;
        write.busy_.store(false, std::memory_order_release);
        pthread_cond_broadcast(&write.changed_);
    }
}
