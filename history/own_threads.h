#pragma once

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

// Runs produce(i) for every i in [0, count) on threads of its own, one per core, at most two
// items per thread ahead of the one being consumed, and hands each result to consume(i, result)
// on the calling thread in index order. An exception from produce(i) is rethrown when item i's
// turn comes; one from consume ends the loop too. Either way the threads have ended when the
// call returns: libgit2 keeps state per thread that only a thread ending before
// git_libgit2_shutdown() gives back, so its work cannot go to Qt's pool, whose threads live on.
template <typename Produce, typename Consume>
void inOrderOnOwnThreads(qsizetype count, const Produce &produce, const Consume &consume)
{
    using Result = std::invoke_result_t<Produce, qsizetype>;
    if (count <= 0)
        return;
    struct Slot
    {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    std::vector<Slot> pending(static_cast<size_t>(count));
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0; // the next item to produce
    qsizetype consumed = 0;
    const qsizetype width = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, count);
    const qsizetype ahead = 2 * width;

    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next >= count || next < consumed + ahead; });
            if (next >= count)
                return;
            const qsizetype item = next++;
            lock.unlock();
            Slot slot;
            try {
                slot.result.emplace(produce(item));
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            slot.done = true;
            pending[size_t(item)] = std::move(slot);
            changed.notify_all();
        }
    };

    // Stops the producers and joins them on every way out.
    struct Threads
    {
        std::vector<std::thread> running;
        std::mutex &mutex;
        std::condition_variable &changed;
        qsizetype &next;
        qsizetype count;
        ~Threads()
        {
            {
                const std::lock_guard lock(mutex);
                next = count;
            }
            changed.notify_all();
            for (std::thread &thread : running)
                thread.join();
        }
    } threads { {}, mutex, changed, next, count };
    for (qsizetype i = 0; i < width; ++i)
        threads.running.emplace_back(work);

    for (qsizetype item = 0; item < count; ++item) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return pending[size_t(item)].done; });
            slot = std::move(pending[size_t(item)]);
            consumed = item + 1;
        }
        changed.notify_all();
        if (slot.error)
            std::rethrow_exception(slot.error);
        consume(item, std::move(*slot.result));
    }
}
