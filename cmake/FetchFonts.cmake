# Fetches the two typefaces the look-and-feel embeds into ui/kit/fonts/:
# Saira Condensed SemiBold (SIL Open Font License 1.1) and Syncopate Bold
# (Apache License 2.0), from their npm packages at pinned versions. Their
# licence texts are kept in git beside them; the TTF files are not.
#
# Runs at configure time (included by ui/kit) and from `make fonts`
# (`cmake -P cmake/FetchFonts.cmake`). A font already present with the
# expected SHA-256 is left alone, so a second run costs two hashes. Any
# failure stops with a message that says what to do, and how to build
# without the user interface kit, which alone needs the typefaces.

if(NOT KARVELIN_FONT_DIR)
    get_filename_component(KARVELIN_FONT_DIR "${CMAKE_CURRENT_LIST_DIR}/../ui/kit/fonts" ABSOLUTE)
endif()

# package@version | file inside the package | name kept here | SHA-256 of the file
set(karvelin_fonts
    "@expo-google-fonts/saira-condensed@0.4.1|600SemiBold/SairaCondensed_600SemiBold.ttf|SairaCondensedSemiBold.ttf|5ff1f7697e8b0ec1e46c772d0d1a7b164811898133699da7c05fc8dde3235bac"
    "@expo-google-fonts/syncopate@0.4.1|700Bold/Syncopate_700Bold.ttf|SyncopateBold.ttf|de482d4a6a2157d39a58d23c282273b91b76d237413afef112cda34a08a68563")

set(karvelin_fonts_without_kit
    "\nTo build without the user interface kit (no typefaces needed), configure with "
    "-DKARVELIN_BUILD_UI=OFF (make: UI=OFF).")

function(karvelin_fetch_font entry)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 package)
    list(GET fields 1 inner)
    list(GET fields 2 name)
    list(GET fields 3 expected)
    set(target "${KARVELIN_FONT_DIR}/${name}")

    if(EXISTS "${target}")
        file(SHA256 "${target}" have)
        if(have STREQUAL expected)
            return()
        endif()
        message(STATUS "Fonts: ${name} does not match its pinned version, fetching it again")
    endif()

    find_program(KARVELIN_NPM npm)
    if(NOT KARVELIN_NPM)
        message(FATAL_ERROR
            "Fonts: ${name} is missing and npm was not found. Install Node.js and npm "
            "(`make deps` does) and configure again." ${karvelin_fonts_without_kit})
    endif()

    set(work "${KARVELIN_FONT_DIR}/.fetch")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    message(STATUS "Fonts: npm pack ${package}")
    execute_process(
        COMMAND "${KARVELIN_NPM}" pack "${package}" --pack-destination "${work}" --silent
        WORKING_DIRECTORY "${work}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE packed
        ERROR_VARIABLE errors
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(GLOB tarballs "${work}/*.tgz")
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR
            "Fonts: `npm pack ${package}` failed (exit ${result}); the build needs ${name} "
            "from the npm registry.\n${errors}" ${karvelin_fonts_without_kit})
    endif()
    if(NOT tarballs)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR
            "Fonts: ${name} is missing: `npm pack ${package}` exited 0 but produced no package "
            "file. The build needs ${name} from the npm registry.\n${errors}"
            ${karvelin_fonts_without_kit})
    endif()

    file(ARCHIVE_EXTRACT INPUT "${tarballs}" DESTINATION "${work}" PATTERNS "package/${inner}")
    set(extracted "${work}/package/${inner}")
    if(NOT EXISTS "${extracted}")
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR "Fonts: ${package} holds no ${inner}" ${karvelin_fonts_without_kit})
    endif()
    file(SHA256 "${extracted}" have)
    if(NOT have STREQUAL expected)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR
            "Fonts: ${inner} from ${package} has SHA-256 ${have}, not the pinned ${expected}"
            ${karvelin_fonts_without_kit})
    endif()

    file(COPY_FILE "${extracted}" "${target}")
    file(REMOVE_RECURSE "${work}")
endfunction()

foreach(entry IN LISTS karvelin_fonts)
    karvelin_fetch_font("${entry}")
endforeach()
