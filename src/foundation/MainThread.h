#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Hands functions to the main (user-interface) thread.
//
// The program installs one dispatcher whose Post puts a function into the UI event loop;
// tests install a ManualMainThread and pump it by hand. The thread that installs the
// dispatcher is the main thread.
//
// QueueOnMainThread(fn):
//   - on the main thread: runs fn at once, before returning;
//   - on any other thread: hands fn to the dispatcher and returns at once (never waits
//     for the main thread); functions run in the order they were queued;
//   - with no dispatcher installed: raises Exception (a program or test set-up error).
// An exception thrown by fn passes to whoever runs it (the event loop, RunPending).

class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    // Called on any thread but the main one; must return without waiting for it.
    virtual void Post(std::function<void()> fn) = 0;
};

// Installs the dispatcher (nullptr removes it) and makes the calling thread the main thread.
// The dispatcher must outlive its installation.
void InstallMainThreadDispatcher(MainThreadDispatcher* dispatcher);

bool IsMainThread();

void QueueOnMainThread(std::function<void()> fn);

// A dispatcher pumped by hand: installs itself on construction (its thread becomes the main
// thread) and removes itself on destruction, dropping what was never run.
class ManualMainThread : public MainThreadDispatcher {
public:
    ManualMainThread();
    ~ManualMainThread() override;

    ManualMainThread(const ManualMainThread&) = delete;
    ManualMainThread& operator=(const ManualMainThread&) = delete;

    void Post(std::function<void()> fn) override;

    // Runs, on the calling thread, the functions queued so far and those they queue in turn,
    // in order; returns how many ran.
    int RunPending();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};
