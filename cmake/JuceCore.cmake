# JUCE's core module from Debian's juce-modules-source-data, compiled into a
# static library of ours. Debian's JUCE has no bundled zlib: we link the system one.
set(JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE module sources")
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
  message(FATAL_ERROR "JUCE core not found in ${JUCE_MODULES_DIR}: run scripts/setup")
endif()
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

add_library(juce_core STATIC "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
target_include_directories(juce_core SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
target_compile_definitions(juce_core PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_CURL=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_MODULE_AVAILABLE_juce_core=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_WEB_BROWSER=0
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_compile_options(juce_core PRIVATE -w)
target_link_libraries(juce_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS} rt ZLIB::ZLIB)
set_target_properties(juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
