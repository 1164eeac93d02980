#include "Ending.h"

#include "Modal.h"
#include "PendingRow.h"
#include "ProgressWindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ctb::ui {

namespace {

int g_pipe[2] = {-1, -1};
int g_signal = 0;
volatile sig_atomic_t g_first = 0;  // the first signal noted, as the handler saw it

// Only what is safe inside a signal handler: one write, or the default action.
// The same signal again ends the program at once, as it would have ended
// without us (a user's second Ctrl+C, a second kill); another one (a logout's
// SIGHUP after its SIGTERM) belongs to the ending under way.
extern "C" void noteSignal(int signal)
{
    if (g_first == signal) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    if (g_first != 0)
        return;
    g_first = signal;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void endOn(int signal)
{
    if (g_signal)
        return;  // already on the way out
    g_signal = signal;
    std::fprintf(stderr, "Encerrando pelo sinal %d (%s): o que não foi salvo é descartado.\n", signal,
                 sigabbrev_np(signal));
    db::setPendingRowPolicy(db::PendingRowPolicy::Drop);
    endWithoutUser();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = dynamic_cast<ProgressWindow*>(w); progress && progress->isVisible())
            progress->cancelRun();
    // Every loop ends, a modal window's or a box's first; a run under way goes on
    // to its own end (or its cancel) and hands back to them.
    QCoreApplication::exit(128 + signal);
}

void install()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

void endOnSignals()
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fprintf(stderr, "Sinais de encerramento não tratados: %s\n", std::strerror(errno));
            return;
        }
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            unsigned char byte = 0;
            while (::read(g_pipe[0], &byte, 1) == 1)
                endOn(byte);
        });
    }
    install();
}

void takeSignalsBack()
{
    if (g_pipe[0] >= 0)
        install();
}

int endingSignal() { return g_signal; }

}  // namespace ctb::ui
