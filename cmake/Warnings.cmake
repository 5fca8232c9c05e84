# Warnings for our own code only; JUCE keeps its own flags.
add_library(karvelin_warnings INTERFACE)
target_compile_options(karvelin_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers)
