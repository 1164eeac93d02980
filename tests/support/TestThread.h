#pragma once
// A test's own thread. What it throws stays with it (an exception that left a
// thread would end the whole suite on signal 6, whatever the test): join() hands
// it to the test's thread, where it fails the test as any other error does. The
// thread is joined however the test leaves, an exception of its own included.
#include <exception>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace ctb::test {

class TestThread {
public:
    template <class F>
    explicit TestThread(F&& work)
        : m_thread([this, work = std::forward<F>(work)]() mutable {
              try {
                  work();
              } catch (...) {
                  m_error = std::current_exception();
              }
          })
    {
    }
    ~TestThread()
    {
        if (!m_thread.joinable())
            return;
        m_thread.join();
        if (m_error)
            ADD_FAILURE() << "the test's thread failed: " << text(m_error);
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // Waits for the thread; what it threw is thrown here.
    void join()
    {
        m_thread.join();
        if (std::exception_ptr e = std::exchange(m_error, nullptr))
            std::rethrow_exception(e);
    }

private:
    static std::string text(const std::exception_ptr& e)
    {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            return x.what();
        } catch (...) {
            return "an exception of no standard type";
        }
    }

    std::exception_ptr m_error;  // before the thread, which may set it at once
    std::thread m_thread;
};

}  // namespace ctb::test
