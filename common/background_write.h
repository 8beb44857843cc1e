// A write handed to a thread of its own, so that a program can go on making its next output
// while the last is written. One write at a time; the thread starts with the first.
#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>

class BackgroundWrite {
  public:
    // Starts writing data[0, size) to fd, which must stay untouched until Wait returns; false
    // when no thread could be started (nothing is written then). The last write must be done.
    bool Start(int fd, const char* data, std::size_t size);
    // Waits until the last write is done; returns its failure code, else 0.
    int Wait();
    // The same inside a signal handler that interrupted neither Start nor Wait: waits without
    // taking a lock.
    int WaitAtSignal() const;

  private:
    static void* Writer(void* self);

    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
    pthread_t thread_{};
    bool running_ = false;
    std::atomic<bool> busy_ = false; // a write is handed on and not done
    int fd_ = -1;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int result_ = 0;
};
