# Warnings for our own code only; JUCE keeps its own flags. The build has
# none, and KARVELIN_WERROR (on in CI: `make ... WERROR=ON`) keeps it so.
option(KARVELIN_WERROR "Treat warnings in the project's own code as errors" OFF)

add_library(karvelin_warnings INTERFACE)
target_compile_options(karvelin_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers
    $<$<BOOL:${KARVELIN_WERROR}>:-Werror>)
