#pragma once

#include <exception>
#include <future>
#include <thread>
#include <utility>

// A value worked out on a thread of its own while the caller goes on with other work. find
// fills it in where it stays (so it may refer to parts of itself), on that thread; get() waits
// for it. When find fails, every get() rethrows its failure: nothing built on a value never
// found goes on.
template <typename Found>
class FoundOnThread
{
public:
    template <typename Find>
    explicit FoundOnThread(Find find)
        : m_done(m_finished.get_future().share()),
          m_thread([this, find = std::move(find)]() mutable {
              try {
                  find(m_found);
                  m_finished.set_value();
              } catch (...) {
                  m_finished.set_exception(std::current_exception());
              }
          })
    {
    }
    ~FoundOnThread() { m_thread.join(); }
    FoundOnThread(const FoundOnThread &) = delete;
    FoundOnThread &operator=(const FoundOnThread &) = delete;

    // Waits until it is found, then gives it; rethrows what went wrong, at every call.
    const Found &get() const
    {
        m_done.get();
        return m_found;
    }

private:
    Found m_found;
    std::promise<void> m_finished;
    std::shared_future<void> m_done;
    std::thread m_thread; // last: it uses the others
};
