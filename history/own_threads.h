#pragma once

#include <QThread>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

// Runs produce(i) for every i in [0, count) on threads of its own, one per core at a time, and
// hands each result to consume(i, result) on the calling thread in index order; an exception
// from produce(i) is rethrown when item i's turn comes. The threads end before the call
// returns: libgit2 keeps state per thread that only a thread ending before
// git_libgit2_shutdown() gives back, so its work cannot go to Qt's pool, whose threads live on.
template <typename Produce, typename Consume>
void inOrderOnOwnThreads(qsizetype count, const Produce &produce, const Consume &consume)
{
    using Result = std::invoke_result_t<Produce, qsizetype>;
    const qsizetype width = std::max(1, QThread::idealThreadCount());
    for (qsizetype start = 0; start < count; start += width) {
        const qsizetype size = std::min(count - start, width);
        std::vector<std::optional<Result>> results(static_cast<size_t>(size));
        std::vector<std::exception_ptr> errors(static_cast<size_t>(size));
        {
            // Joins on every way out, also when starting a thread fails.
            struct Threads
            {
                std::vector<std::thread> running;
                ~Threads()
                {
                    for (std::thread &thread : running)
                        thread.join();
                }
            } threads;
            for (qsizetype i = 0; i < size; ++i) {
                threads.running.emplace_back([&, i] {
                    try {
                        results[size_t(i)].emplace(produce(start + i));
                    } catch (...) {
                        errors[size_t(i)] = std::current_exception();
                    }
                });
            }
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (errors[size_t(i)])
                std::rethrow_exception(errors[size_t(i)]);
            consume(start + i, std::move(*results[size_t(i)]));
        }
    }
}
