#pragma once

// Included by every fuzz target once: puts a ten-second limit per input in
// front of the command line, so a hang fails the run unless the command line
// asks for another -timeout (later flags win). A target whose set-up is
// expensive defines `karvelinFuzzSetUp`, which runs here, before the first
// input and outside its time limit.

#include <cstring>

extern "C" void karvelinFuzzSetUp() __attribute__((weak));

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (karvelinFuzzSetUp != nullptr)
        karvelinFuzzSetUp();

    static char timeout[] = "-timeout=10";
    static char* args[256];

    if (*argc < 1 || *argc > 254)
        return 0;

    args[0] = (*argv)[0];
    args[1] = timeout;

    for (int i = 1; i < *argc; ++i)
        args[i + 1] = (*argv)[i];

    args[*argc + 1] = nullptr;
    *argc += 1;
    *argv = args;
    return 0;
}
