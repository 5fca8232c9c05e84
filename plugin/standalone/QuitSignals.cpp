/*
 * Turns SIGTERM and SIGINT into a callback by way of a pipe. The handler finds the pipe through
 * the file-wide writeEnd, having no object to work with. The constructor opens the pipe, watches
 * it and then installs the handlers; the destructor undoes these steps in reverse.
 */
#include "plugin/standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vorl::vein
{
namespace
{
std::atomic<int> writeEnd{-1};

extern "C" void onQuitSignal(int)
{
    // write may change errno under the code the signal interrupted.
    const int saved = errno;
    if (const int fd = writeEnd.load(); fd >= 0)
    {
        const char byte = 1;
        // Non-blocking: when the pipe is full a quit is already pending.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

bool setFlags(int fd)
{
    return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> callback) : onSignal(std::move(callback))
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    if (!setFlags(ends[0]) || !setFlags(ends[1]))
    {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    readEnd = ends[0];
    // Published before sigaction, so the first signal already has a pipe to write to.
    writeEnd.store(ends[1]);

    juce::LinuxEventLoop::registerFdCallback(readEnd, [this](int) { drain(); });

    SignalAction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    active = ::sigaction(SIGTERM, &action, &previousTerm) == 0;
    active = ::sigaction(SIGINT, &action, &previousInt) == 0 && active;
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback(readEnd);
    ::close(writeEnd.exchange(-1));
    ::close(readEnd);
}

void QuitSignals::drain()
{
    char bytes[64];
    // Signals that piled up make one call; the non-blocking read returns -1 on an empty pipe,
    // which ends the loop.
    bool signalled = false;
    while (::read(readEnd, bytes, sizeof(bytes)) > 0)
        signalled = true;
    if (signalled && onSignal)
        onSignal();
}

} // namespace vorl::vein
