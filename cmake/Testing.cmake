enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Tests sit in a tests/ folder beside the code they test. Each such folder has
# a CMakeLists.txt that declares its programs with quanvel_test_program (and,
# for support that other folders' tests share, quanvel_test_library). Every
# .cpp under a tests/ folder belongs to exactly one of them: a file that none
# takes stops the configure step (quanvel_check_test_files).
#
# quanvel_test_program(<name>
#     LABELS <label>...            ctest labels of every test of the program
#     [FILES <file>...]            its files in this folder; without FILES, every
#                                  .cpp and .h here that nothing declared before took
#     [LIBS <target>...]           what it tests (quanvel_data, ...), besides the
#                                  library named by quanvel_test_folders
#     [MAIN qt|application|gtest|own]
#         qt (default): a QApplication with home, XDG and temporary folders of
#           the process's own (testing/TestMain.cpp);
#         application: the program's application object with its engine
#           (testing/ApplicationTestMain.cpp);
#         gtest: GoogleTest's own main, no Qt (engine and geometry);
#         own: the files bring their main.
#     [GL]                         draws with OpenGL: runs on X (xcb) under Xvfb
#                                  with Mesa, label gl
#     [PACKAGES]                   loads the generated loudspeaker packages
#     [ENVIRONMENT <var=value>...] [DEFINITIONS <macro>...]
#     [TIMEOUT <s>]                the limit of each case (default 300 s; four
#                                  times the given limit in a sanitizer build)
#     [RESOURCE_LOCK <lock> LOCKED_TESTS <regex>])
#
# Every TEST is its own ctest case. The program's files are compiled as one
# unit; QUANVEL_TEST_DATA_DIR names this folder's data/ and
# QUANVEL_TEST_OUTPUT_DIR this folder's build folder. Qt programs run on the
# offscreen platform unless GL. RESOURCE_LOCK: the tests whose names match
# LOCKED_TESTS never run at the same time as another test holding that lock
# (e.g. a fixed port).
#
# A build without the application (QUANVEL_BUILD_APP off) builds the tests of
# src/ only where they carry the label pipeline and the pipeline is built.
function(quanvel_test_program NAME)
  cmake_parse_arguments(T "GL;PACKAGES" "MAIN;TIMEOUT;RESOURCE_LOCK;LOCKED_TESTS"
    "FILES;LIBS;LABELS;ENVIRONMENT;DEFINITIONS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quanvel_test_program(${NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_LABELS)
    message(FATAL_ERROR "quanvel_test_program(${NAME}): LABELS missing")
  endif()
  if(NOT T_MAIN)
    set(T_MAIN qt)
  endif()
  if(NOT T_MAIN MATCHES "^(qt|application|gtest|own)$")
    message(FATAL_ERROR "quanvel_test_program(${NAME}): MAIN ${T_MAIN} is none of qt, application, gtest, own")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  elseif(QUANVEL_SANITIZE)
    # A test's own limit is measured on the normal build: sanitized code runs
    # several times slower, a busy machine slower again. Still a limit, so a
    # hang is reported rather than waited out.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  _quanvel_take_test_files(_files "${T_FILES}")
  list(APPEND T_LIBS ${QUANVEL_TEST_FOLDER_LIBRARY})

  if(NOT QUANVEL_BUILD_APP AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/src/"
     AND NOT (QUANVEL_BUILD_PIPELINE AND "pipeline" IN_LIST T_LABELS))
    return()
  endif()

  add_executable(${NAME} ${_files})
  _quanvel_test_target_settings(${NAME} "${T_LABELS}" ${T_PACKAGES} "${T_DEFINITIONS}")
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} quanvel_test_support)
  if(T_MAIN STREQUAL "gtest")
    target_link_libraries(${NAME} PRIVATE GTest::gtest_main)
  elseif(T_MAIN STREQUAL "qt")
    target_link_libraries(${NAME} PRIVATE quanvel_test_main)
  elseif(T_MAIN STREQUAL "application")
    target_link_libraries(${NAME} PRIVATE quanvel_test_main_application)
  endif()
  if("quanvel_views" IN_LIST T_LIBS)
    target_link_libraries(${NAME} PRIVATE quanvel_test_views)
    # GoogleTest's, QtTest's and the widgets' headers, parsed once for all the
    # views' test programs (src/views/CMakeLists.txt). A program with macros of
    # its own may change what those headers declare, and the engine's label
    # keeps a program at the libraries' optimisation: either parses them itself.
    # moc's unit of a test program is all but empty (the tests' own classes
    # are moc'ed into the combined unit): reading the header would cost it
    # more than it parses.
    if(NOT T_DEFINITIONS AND NOT "engine" IN_LIST T_LABELS)
      target_precompile_headers(${NAME} REUSE_FROM quanvel_test_views)
      set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${NAME}_autogen/mocs_compilation.cpp"
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()

  set(_env "")
  if(T_GL)
    target_link_libraries(${NAME} PRIVATE quanvel_test_gl)
    quanvel_gl_test_environment(_env)
    if(NOT "gl" IN_LIST T_LABELS)
      list(APPEND T_LABELS gl)
    endif()
  elseif(NOT T_MAIN STREQUAL "gtest")
    set(_env QT_QPA_PLATFORM=offscreen)
  endif()
  list(APPEND _env ${T_ENVIRONMENT})

  gtest_discover_tests(${NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels and environment are lists: gtest_discover_tests would split them
  # into separate property names, so that only the first variable or label
  # took effect. They are set on the discovered tests by a ctest script of
  # their own, which runs after the discovery's one.
  set(_properties "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_properties.cmake")
  file(WRITE "${_properties}"
    "foreach(_test IN LISTS ${NAME}_TESTS)\n"
    "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS [==[${T_LABELS}]==] ENVIRONMENT [==[${_env}]==])\n")
  if(T_RESOURCE_LOCK)
    file(APPEND "${_properties}"
      "  if(_test MATCHES [==[${T_LOCKED_TESTS}]==])\n"
      "    set_tests_properties(\"\${_test}\" PROPERTIES RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==])\n"
      "  endif()\n")
  endif()
  file(APPEND "${_properties}" "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_properties}")
endfunction()

# quanvel_test_library(<name> FILES <file>... [LIBS <target>...] [PACKAGES]):
# test support that the programs of several folders link (e.g. the engine
# tests' reference sums), built once.
function(quanvel_test_library NAME)
  cmake_parse_arguments(L "PACKAGES" "" "FILES;LIBS" ${ARGN})
  _quanvel_take_test_files(_files "${L_FILES}")
  add_library(${NAME} STATIC ${_files})
  target_link_libraries(${NAME} PUBLIC ${L_LIBS} quanvel_test_support)
  _quanvel_test_target_settings(${NAME} "engine" ${L_PACKAGES} "")
endfunction()

# The files a test program or library takes, as absolute paths, noted as taken.
function(_quanvel_take_test_files VAR FILES)
  set(_files "")
  if(FILES)
    foreach(_f ${FILES})
      get_filename_component(_abs "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      if(NOT EXISTS "${_abs}")
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no test file ${_f}")
      endif()
      list(APPEND _files "${_abs}")
    endforeach()
  else()
    file(GLOB _files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    get_property(_taken GLOBAL PROPERTY QUANVEL_TAKEN_TEST_FILES)
    if(_taken)
      list(REMOVE_ITEM _files ${_taken})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUANVEL_TAKEN_TEST_FILES ${_files})
  set(${VAR} ${_files} PARENT_SCOPE)
endfunction()

# _quanvel_test_compile_options(<target> <labels>): how the files of a test
# program are compiled, its macros aside; the precompiled header the views'
# test programs share (src/views/CMakeLists.txt) is compiled so too.
function(_quanvel_test_compile_options TARGET LABELS)
  target_compile_options(${TARGET} PRIVATE ${QUANVEL_WARNINGS})
  # Test files of one program share their headers (GoogleTest, Qt, ours):
  # compiled as one unit, those are parsed and instantiated once.
  # GCC takes a test fixture of an anonymous namespace, used by a test in an
  # included file, for a header's type leaking into other units; in the
  # combined unit every test file is an included file.
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  # The tests' own code gains nothing from the libraries' optimisation but
  # compile time: instrumented builds (libraries at -O1) compile it at -O0, a
  # quarter less; others at -O1, which halves it and keeps the warnings that
  # need the optimiser's flow analysis. The engine's tests compute reference
  # levels of their own, which stay optimised as the libraries are.
  if(NOT "engine" IN_LIST LABELS)
    if(QUANVEL_SANITIZE)
      target_compile_options(${TARGET} PRIVATE -O0)
      # The null and alignment checks of every access in the tests' own
      # code, unoptimised, cost a third of their compile time. The libraries
      # keep them, as they keep every other check (inline code of a header
      # the tests also use may run as the tests compiled it).
      if("undefined" IN_LIST QUANVEL_SANITIZE)
        target_compile_options(${TARGET} PRIVATE -fno-sanitize=alignment,null)
      endif()
    elseif(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
      target_compile_options(${TARGET} PRIVATE -O1)
    endif()
  endif()
endfunction()

function(_quanvel_test_target_settings TARGET LABELS PACKAGES DEFINITIONS)
  _quanvel_test_compile_options(${TARGET} "${LABELS}")
  target_compile_definitions(${TARGET} PRIVATE
    QUANVEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QUANVEL_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    ${DEFINITIONS})
  if(PACKAGES)
    # Where tools/lpkgen writes them; with the tools off it is built for the tests.
    if(NOT QUANVEL_BUILD_TOOLS AND NOT TARGET lpk_packages)
      add_subdirectory("${PROJECT_SOURCE_DIR}/tools/lpkgen" "${CMAKE_BINARY_DIR}/tools/lpkgen")
    endif()
    add_dependencies(${TARGET} lpk_packages)
    target_compile_definitions(${TARGET} PRIVATE
      QUANVEL_LOUDSPEAKERS_DIR="${CMAKE_BINARY_DIR}/Loudspeakers"
      QUANVEL_LPK_STANDARD_DIR="${CMAKE_BINARY_DIR}/Loudspeakers"
      QUANVEL_LPK_FAULTS_DIR="${CMAKE_BINARY_DIR}/lpk-faults")
  endif()
endfunction()

# quanvel_test_folders([LIBRARY <target>]): adds every tests/ folder below this
# one that has a CMakeLists.txt (a tests/ folder without one is reported by
# quanvel_check_test_files). With LIBRARY, every test program declared there
# links that library, the code its folders' tests test.
function(quanvel_test_folders)
  cmake_parse_arguments(F "" "LIBRARY" "" ${ARGN})
  set(QUANVEL_TEST_FOLDER_LIBRARY ${F_LIBRARY})
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/tests/CMakeLists.txt")
  list(APPEND _lists "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
  list(REMOVE_DUPLICATES _lists)
  list(SORT _lists)
  foreach(_l ${_lists})
    if(EXISTS "${_l}")
      get_filename_component(_d "${_l}" DIRECTORY)
      add_subdirectory("${_d}")
    endif()
  endforeach()
endfunction()

# quanvel_check_test_files(): in a build of every part, stops the configure
# step when a .cpp in a tests/ folder belongs to no test program or library,
# so that no test file is silently left out. The glob is checked again on
# every build.
function(quanvel_check_test_files)
  if(NOT (QUANVEL_BUILD_APP AND QUANVEL_BUILD_TOOLS))
    return()
  endif()
  set(_all "")
  foreach(_root acoustics src tools bench)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_root}/*.cpp")
    list(APPEND _all ${_found})
  endforeach()
  list(FILTER _all INCLUDE REGEX "/tests/[^/]+\\.cpp$")
  get_property(_taken GLOBAL PROPERTY QUANVEL_TAKEN_TEST_FILES)
  if(_taken)
    list(REMOVE_ITEM _all ${_taken})
  endif()
  if(_all)
    list(JOIN _all "\n  " _list)
    message(FATAL_ERROR "Test files that no test program takes, so that they would never be built:\n  ${_list}\n"
      "Add each to a quanvel_test_program in its folder's tests/CMakeLists.txt (FILES), "
      "or leave FILES out there so that the program takes every file of the folder.")
  endif()
endfunction()

# quanvel_glob_library(<target> <dir> LIBS ...): a static library of every .cpp
# under <dir> except its tests/ folders. New files are picked up on the next build.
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

# quanvel_gl_test_environment(<var>): the environment of a test that draws
# with OpenGL: on X (xcb) under Xvfb with Mesa's llvmpipe at one vector width,
# so that llvmpipe takes the same path on every CPU. The programs set the same
# themselves (testing/GlPlatform.cpp), so that they also run directly.
function(quanvel_gl_test_environment VAR)
  set(_env QT_QPA_PLATFORM=xcb LP_NATIVE_VECTOR_WIDTH=128)
  set(${VAR} ${_env} PARENT_SCOPE)
endfunction()
