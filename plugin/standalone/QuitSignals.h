#pragma once

// SIGTERM and SIGINT as a request to quit. A desktop session, a service
// manager or a terminal's Ctrl-C ends the program with one of these; without
// a handler SIGTERM kills it on the spot and the framework's own SIGINT
// handler stops the message loop without the quit that saves the state.
//
// While an object of this class lives, either signal writes one byte into a
// pipe (all a signal handler may safely do); the message loop watches the
// pipe and calls `onSignal` on the message thread, where the application
// quits the way the system asks it to. One object at a time; the previous
// handlers come back when it is destroyed.

#include <functional>

#include <signal.h>

namespace vorl::vein
{

class QuitSignals final
{
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or a handler could not be set up (the program then
    // runs with the signals' previous behaviour).
    bool isActive() const noexcept { return active; }

private:
    void drain();

    std::function<void()> onSignal;
    int readEnd = -1;
    bool active = false;
    using SignalAction = struct sigaction;
    SignalAction previousTerm{};
    SignalAction previousInt{};
};

} // namespace vorl::vein
