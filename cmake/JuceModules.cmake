# The JUCE modules the product uses, compiled once into two static libraries,
# so a change in our own code never recompiles JUCE:
#
#   karvelin_juce_audio  core, events, data structures, audio basics and audio
#                        formats: all that the engines and the factory sounds
#                        may use;
#   karvelin_juce_gui    graphics, the GUI, audio devices, audio processors and
#                        audio utilities, on top of the audio library: the
#                        processor, the plug-in, the user interface.
#
# The fence is kept by the build: karvelin_juce_audio offers its users an
# include folder that holds its five modules and nothing else, so an engine
# file that includes juce_gui_basics (or defines a juce::Component) does not
# compile.

pkg_check_modules(KARVELIN_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

set(KARVELIN_PRODUCT_NAME "VORL GRAVELOOM")

set(karvelin_juce_audio_modules
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats)
set(karvelin_juce_gui_modules
    juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_devices juce_audio_processors juce_audio_utils)

get_target_property(karvelin_juce_modules_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# The settings both libraries are compiled with and hand on to their users.
function(karvelin_juce_settings target)
    target_link_libraries(${target} PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_USE_FLAC=1
            JUCE_USE_OGGVORBIS=1
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            JUCE_VST3_CAN_REPLACE_VST2=0)
    set_target_properties(${target} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# Tells the users of `target` which modules it holds.
function(karvelin_juce_announce target)
    foreach(module IN LISTS ARGN)
        target_compile_definitions(${target} INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
endfunction()

# --- karvelin_juce_audio -----------------------------------------------------

add_library(karvelin_juce_audio STATIC)
karvelin_juce_settings(karvelin_juce_audio)
# The module targets bring their sources and each other (the five depend only
# on one another).
target_link_libraries(karvelin_juce_audio
    PRIVATE juce::juce_audio_formats juce::juce_data_structures
    PUBLIC PkgConfig::KARVELIN_CODECS)

set(karvelin_juce_audio_include "${CMAKE_BINARY_DIR}/juce_audio_modules")
file(MAKE_DIRECTORY "${karvelin_juce_audio_include}")
foreach(module IN LISTS karvelin_juce_audio_modules)
    if(NOT EXISTS "${karvelin_juce_audio_include}/${module}")
        file(CREATE_LINK "${karvelin_juce_modules_path}/${module}"
            "${karvelin_juce_audio_include}/${module}" SYMBOLIC)
    endif()
endforeach()

target_include_directories(karvelin_juce_audio INTERFACE "${karvelin_juce_audio_include}")
target_compile_definitions(karvelin_juce_audio
    INTERFACE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
              LINUX=1
              $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
karvelin_juce_announce(karvelin_juce_audio ${karvelin_juce_audio_modules})

# --- karvelin_juce_gui -------------------------------------------------------

# Only the modules' own sources and settings: their audio dependencies are
# already compiled in karvelin_juce_audio, and linking the module targets
# would compile them a second time.
add_library(karvelin_juce_gui STATIC)
karvelin_juce_settings(karvelin_juce_gui)
target_link_libraries(karvelin_juce_gui PUBLIC karvelin_juce_audio)

get_property(karvelin_all_juce_modules GLOBAL PROPERTY _juce_module_names)
foreach(module IN LISTS karvelin_juce_gui_modules)
    get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
    target_sources(karvelin_juce_gui PRIVATE ${sources})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
        get_target_property(values juce::${module} INTERFACE_${property})
        if(values)
            set_property(TARGET karvelin_juce_gui APPEND PROPERTY ${property} ${values})
        endif()
    endforeach()
    # What a module links besides other modules: system libraries through
    # pkg-config and the header-only SDK targets of the plug-in formats.
    get_target_property(links juce::${module} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^juce::" "" bare "${link}")
        if(NOT bare IN_LIST karvelin_all_juce_modules)
            target_link_libraries(karvelin_juce_gui PUBLIC ${link})
        endif()
    endforeach()
endforeach()

# The modules see the same product settings as the plug-in wrappers, so the
# few places in JUCE that read them (window and JACK client names, the
# standalone window behaviour) agree with the plug-in.
target_compile_definitions(karvelin_juce_gui
    PRIVATE
        JucePlugin_Name="${KARVELIN_PRODUCT_NAME}"
        JucePlugin_Build_Standalone=1
        JucePlugin_Build_VST3=1
        JucePlugin_Build_LV2=1)

# Re-export what the module targets give their users, without their sources.
target_include_directories(karvelin_juce_gui
    INTERFACE $<TARGET_PROPERTY:karvelin_juce_gui,INCLUDE_DIRECTORIES>)
karvelin_juce_announce(karvelin_juce_gui ${karvelin_juce_gui_modules})
