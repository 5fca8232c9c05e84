#pragma once

// Catches what the program writes to standard output while an object of this
// class lives (the file descriptor, so C and C++ streams alike), for tests of
// diagnostics printed on stdout. `text` ends the capture and returns it.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace vorl::test
{

class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        std::FILE* f = std::fopen(file.getFile().getFullPathName().toRawUTF8(), "w");
        if (f != nullptr)
        {
            ::dup2(::fileno(f), STDOUT_FILENO);
            std::fclose(f);
        }
    }
    ~StdoutCapture() { restore(); }

    juce::String text()
    {
        restore();
        return file.getFile().loadFileAsString();
    }

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        saved = -1;
    }

    juce::TemporaryFile file{".txt"};
    int saved = -1;
};

} // namespace vorl::test
