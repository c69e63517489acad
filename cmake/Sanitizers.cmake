# Applies QUANVEL_SANITIZE to everything compiled and linked in this build,
# JUCE included, so that sanitizer runtimes see every allocation.
if(QUANVEL_SANITIZE)
  set(_checks ${QUANVEL_SANITIZE})
  # "undefined" leaves out conversions of doubles to integers that do not fit
  # (a coordinate far beyond the screen turned into a pixel): checked as well.
  if("undefined" IN_LIST _checks)
    list(APPEND _checks float-cast-overflow)
  endif()
  string(REPLACE ";" "," _san "${_checks}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${_san})
  # Instrumented builds exist to run the tests: -O1 with line tables only
  # halves their compile time, and reports still name file and line.
  foreach(_lang C CXX)
    set(CMAKE_${_lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
  message(STATUS "Sanitizers: ${_san}")
endif()
