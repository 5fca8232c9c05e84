# Every JUCE module the product uses, compiled once into one static library.
# The engines, the plug-in, the tests and the benchmarks all link this one
# library, so a change in our own code never recompiles JUCE.

pkg_check_modules(KARVELIN_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

set(KARVELIN_PRODUCT_NAME "VORL GRAVELOOM")

add_library(karvelin_juce STATIC)

target_link_libraries(karvelin_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::KARVELIN_CODECS)

# The modules see the same product settings as the plug-in wrappers, so the
# few places in JUCE that read them (window and JACK client names, the
# standalone window behaviour) agree with the plug-in.
target_compile_definitions(karvelin_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_VST3_CAN_REPLACE_VST2=0
    PRIVATE
        JucePlugin_Name="${KARVELIN_PRODUCT_NAME}"
        JucePlugin_Build_Standalone=1
        JucePlugin_Build_VST3=1
        JucePlugin_Build_LV2=1)

# Re-export what the module targets give their users, without their sources.
target_include_directories(karvelin_juce
    INTERFACE $<TARGET_PROPERTY:karvelin_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(karvelin_juce
    INTERFACE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
              LINUX=1
              $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
              JUCE_MODULE_AVAILABLE_juce_core=1
              JUCE_MODULE_AVAILABLE_juce_events=1
              JUCE_MODULE_AVAILABLE_juce_data_structures=1
              JUCE_MODULE_AVAILABLE_juce_graphics=1
              JUCE_MODULE_AVAILABLE_juce_gui_basics=1
              JUCE_MODULE_AVAILABLE_juce_audio_basics=1
              JUCE_MODULE_AVAILABLE_juce_audio_devices=1
              JUCE_MODULE_AVAILABLE_juce_audio_formats=1
              JUCE_MODULE_AVAILABLE_juce_audio_processors=1
              JUCE_MODULE_AVAILABLE_juce_audio_utils=1)

set_target_properties(karvelin_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
