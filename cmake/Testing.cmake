enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# quanvel_add_test(NAME <target> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [OWN_MAIN]
#                  [TIMEOUT <s>] [RESOURCE_LOCK <lock> LOCKED_TESTS <regex>])
# One GoogleTest binary per tested unit folder; every TEST is its own ctest case.
# OWN_MAIN: the sources bring their own main() (e.g. one that creates a QApplication).
# RESOURCE_LOCK: the tests whose names match LOCKED_TESTS never run at the
# same time as another test holding that lock (e.g. a fixed port).
function(quanvel_add_test)
  cmake_parse_arguments(T "OWN_MAIN" "NAME;TIMEOUT;RESOURCE_LOCK;LOCKED_TESTS" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${QUANVEL_WARNINGS})
  # Test files of one program share their headers (GoogleTest, Qt, ours):
  # compiled as one unit, those are parsed and instantiated once.
  # GCC takes a test fixture of an anonymous namespace, used by a test in an
  # included file, for a header's type leaking into other units; in the
  # combined unit every test file is an included file.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_compile_options(${T_NAME} PRIVATE -Wno-subobject-linkage)
  # Instrumented builds run the libraries' code at -O1; the tests' own code
  # gains nothing from it but a quarter more compile time. The engine's tests
  # compute reference levels of their own, which stay optimised.
  if(QUANVEL_SANITIZE AND NOT "engine" IN_LIST T_LABELS)
    target_compile_options(${T_NAME} PRIVATE -O0)
  endif()
  if(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels and environment are lists: gtest_discover_tests would split them
  # into separate property names, so that only the first variable or label
  # took effect. They are set on the discovered tests by a ctest script of
  # their own, which runs after the discovery's one.
  set(_properties "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(WRITE "${_properties}"
    "foreach(_test IN LISTS ${T_NAME}_TESTS)\n"
    "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS [==[${T_LABELS}]==] ENVIRONMENT [==[${T_ENVIRONMENT}]==])\n")
  if(T_RESOURCE_LOCK)
    file(APPEND "${_properties}"
      "  if(_test MATCHES [==[${T_LOCKED_TESTS}]==])\n"
      "    set_tests_properties(\"\${_test}\" PROPERTIES RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==])\n"
      "  endif()\n")
  endif()
  file(APPEND "${_properties}" "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_properties}")
endfunction()

# quanvel_glob_library(<target> <dir> LIBS ...): a static library of every .cpp
# under <dir> except its tests/ folder. New files are picked up on the next build.
function(quanvel_glob_library TARGET DIR)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${DIR}/*.cpp")
  list(FILTER _src EXCLUDE REGEX "/(tests|fuzz)/")
  if(_src)
    add_library(${TARGET} STATIC ${_src})
    target_include_directories(${TARGET} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${TARGET} PRIVATE ${QUANVEL_WARNINGS})
    target_link_libraries(${TARGET} PUBLIC ${L_LIBS})
    set_target_properties(${TARGET} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${TARGET} INTERFACE)
    target_include_directories(${TARGET} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${TARGET} INTERFACE ${L_LIBS})
  endif()
endfunction()

# quanvel_glob_tests(<target> <dir> LIBS ... [LABELS ...] [OWN_MAIN]): one test
# binary of every .cpp in <dir>/tests, if there are any.
function(quanvel_glob_tests TARGET DIR)
  cmake_parse_arguments(G "OWN_MAIN" "" "LIBS;LABELS;ENVIRONMENT" ${ARGN})
  # A build without the application tests the engine and the map pipeline only.
  if(NOT QUANVEL_BUILD_APP AND DIR MATCHES "^${PROJECT_SOURCE_DIR}/src/")
    return()
  endif()
  file(GLOB _t CONFIGURE_DEPENDS "${DIR}/tests/*.cpp")
  if(_t)
    set(_own_main "")
    if(G_OWN_MAIN)
      set(_own_main OWN_MAIN)
    endif()
    quanvel_add_test(NAME ${TARGET} SOURCES ${_t} LIBS ${G_LIBS} LABELS ${G_LABELS} ENVIRONMENT ${G_ENVIRONMENT} ${_own_main})
    target_compile_definitions(${TARGET} PRIVATE QUANVEL_TEST_DATA_DIR="${DIR}/tests/data")
  endif()
endfunction()

# quanvel_gl_test_environment(<var>): the environment of a test that draws
# with OpenGL: on X (xcb) under Xvfb with Mesa's llvmpipe at one vector width,
# so that llvmpipe takes the same path on every CPU. Under AddressSanitizer
# Mesa's driver is loaded up front (after the ASan runtime, which must come
# first): unloaded before LeakSanitizer looks, it would turn what its globals
# still hold into leaks.
function(quanvel_gl_test_environment VAR)
  set(_env QT_QPA_PLATFORM=xcb LP_NATIVE_VECTOR_WIDTH=128)
  if("address" IN_LIST QUANVEL_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_file(QUANVEL_MESA_DRIVER swrast_dri.so PATHS /usr/lib/x86_64-linux-gnu/dri /usr/lib64/dri /usr/lib/dri
      NO_DEFAULT_PATH)
    if(QUANVEL_MESA_DRIVER)
      list(APPEND _env "LD_PRELOAD=${_asan_runtime}:${QUANVEL_MESA_DRIVER}")
    endif()
    list(APPEND _env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/src/views/Render/tests/lsan-gl.supp")
  endif()
  set(${VAR} ${_env} PARENT_SCOPE)
endfunction()
