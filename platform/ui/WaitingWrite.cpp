#include "WaitingWrite.h"

#include "LockWait.h"
#include "ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace ctb::ui {

namespace {

// A write longer than this is waiting on a row, not merely on the server.
constexpr int NoticeAfterMs = 400;

// The write runs on a thread of its own while this thread paints; input is held
// back, so nothing else reaches the database meanwhile.
void writeWhilePainting(const std::function<void()>& write, const std::function<QString()>& record)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            write();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_one();
    });
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ProgressWindow> notice;
    bool told = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
                break;
        }
        if (!told && clock.elapsed() >= NoticeAfterMs) {
            told = true;
            try {
                notice = std::make_unique<ProgressWindow>(QStringLiteral("fmAguardaRegistro"));
                notice->start(0, QStringLiteral("Aguardando o registro que outro usuário está alterando:\n") + record());
            } catch (...) {
                notice.reset();  // a program ending shows nothing more; the write goes on to its end
            }
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    if (notice)
        notice->finish();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

void installWaitingWrite() { db::setWaitingWrite(writeWhilePainting); }

}  // namespace ctb::ui
