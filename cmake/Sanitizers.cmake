# Applies QUANVEL_SANITIZE to everything compiled and linked in this build,
# JUCE included, so that sanitizer runtimes see every allocation.
if(QUANVEL_SANITIZE)
  string(REPLACE ";" "," _san "${QUANVEL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
  message(STATUS "Sanitizers: ${_san}")
endif()
