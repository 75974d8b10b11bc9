#pragma once

#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <type_traits>

// For parallelInOrder: one item ahead per thread.
constexpr qsizetype OnePerThread = std::numeric_limits<qsizetype>::max();

// Whether parallelInOrder may have more items started than the pool has threads: the items
// then wait in the pool's queue, and a thread that finishes an item before the one whose turn
// it is goes on with the next instead of waiting.
enum class AheadOfThreads { NotAllowed, Allowed };

// Runs produce(i) for every i in [0, count) on Qt's global thread pool, at most `ahead` items
// (and unless aheadOfThreads allows it, never more than the pool's threads) before the one
// being consumed, and hands each result to consume(i, result) on the calling thread in index
// order. An exception from produce(i) is rethrown when item i's turn comes, so consume sees
// exactly the items before it, as in a plain loop; one from consume ends the loop too. Either
// way the call returns only when nothing it started is running. With one core to run on (the
// pool then has one thread) the items are produced one at a time.
//
// produce runs on other threads: it may only read what the caller leaves unchanged until the
// call returns, and must not share objects that are not thread-safe (a double-byte CodePage).
// `ahead` bounds how many results wait for their turn, and so the memory they hold.
//
// parallelInOrderStarted also runs started() on the calling thread once the first items are
// started, before it waits for the first result: work of its own that the items need not wait
// for.
template <typename Produce, typename Started, typename Consume>
void parallelInOrderStarted(qsizetype count, qsizetype ahead, const Produce &produce,
                            const Started &started, const Consume &consume,
                            AheadOfThreads aheadOfThreads = AheadOfThreads::NotAllowed)
{
    using Result = std::invoke_result_t<Produce, qsizetype>;
    QThreadPool *pool = QThreadPool::globalInstance();
    if (aheadOfThreads == AheadOfThreads::NotAllowed)
        ahead = std::min<qsizetype>(ahead, std::max(1, pool->maxThreadCount()));
    ahead = std::max<qsizetype>(ahead, 1);

    std::deque<std::future<Result>> pending;
    // Runs on every way out: tasks still running refer to produce.
    struct WaitForPending
    {
        std::deque<std::future<Result>> &pending;
        ~WaitForPending()
        {
            for (const std::future<Result> &result : pending)
                result.wait();
        }
    } waitForPending { pending };

    qsizetype next = 0;
    for (qsizetype i = 0; i < count; ++i) {
        for (; next < count && next - i < ahead; ++next) {
            auto promise = std::make_shared<std::promise<Result>>();
            pending.push_back(promise->get_future());
            pool->start([promise, &produce, next] {
                try {
                    promise->set_value(produce(next));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            });
        }
        if (i == 0)
            started();
        std::future<Result> result = std::move(pending.front());
        pending.pop_front();
        consume(i, result.get());
    }
}

template <typename Produce, typename Consume>
void parallelInOrder(qsizetype count, qsizetype ahead, const Produce &produce,
                     const Consume &consume,
                     AheadOfThreads aheadOfThreads = AheadOfThreads::NotAllowed)
{
    parallelInOrderStarted(count, ahead, produce, [] {}, consume, aheadOfThreads);
}
