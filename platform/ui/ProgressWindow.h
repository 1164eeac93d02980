#pragma once
// The progress window of long runs: a text, a gauge and, for a run that can stop
// halfway, "&Cancelar". While it is shown, input to every other window is
// blocked, so that processMessages() during the run repaints, runs timers and
// takes the cancel without letting the user start anything else. When
// it goes, the window the run started from is active again with its focused
// control, so the keyboard goes on where it was.

#include "Form.h"

#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace ctb::ui {

class Button;

class ProgressWindow : public Form {
public:
    explicit ProgressWindow(const QString& name = QStringLiteral("SplashForm"));

    // Shows the window with the gauge at 0 of maximum; `cancellable` shows
    // "&Cancelar", which the run reads through cancelled(). Once the program is
    // ending with nobody to answer, no run starts: the silent abort.
    void start(int maximum, const QString& text, bool cancellable = false);
    // One step further; a non-empty text replaces the current one. The gauge
    // shows the steps every IntervaloGaugeMs and at the last one.
    void step(const QString& text = QString());
    // The gauge at `position` steps of the maximum; a non-empty text replaces the
    // current one. For a run that counts its own steps.
    void moveTo(int position, const QString& text = QString());
    void finish();

    QString text() const;
    int position() const { return m_position; }
    // "&Cancelar" (or Esc) was pressed since the window was shown.
    bool cancelled() const { return m_cancelled; }
    // What "&Cancelar" does, when the run offers it (a program ending on a signal).
    void cancelRun();
    static constexpr int IntervaloGaugeMs = 100;
    QProgressBar* gauge() const { return m_gauge; }

private:
    QLabel* m_text;
    QProgressBar* m_gauge;
    Button* m_cancel;
    bool m_cancelled = false;
    int m_position = 0;  // steps taken
    QElapsedTimer m_shown;  // since the gauge last moved
    // Where the run started: active again, with its focus, when the window goes.
    QPointer<QWidget> m_returnWindow, m_returnFocus;
};

}  // namespace ctb::ui
