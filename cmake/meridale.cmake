# Small helpers every package, platform layer and benchmark uses.

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order.
function(meridale_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# meridale_library(NAME [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library (static, or shared in the test build: MERIDALE_SHARED_LIBS) with the folder's
# include/ as its public include path. Without SOURCES every src/*.cpp file is taken; a library
# without sources becomes an interface library. It is also known as meridale::NAME (without a
# leading "meridale_"), a name CMake checks when linking. Test helpers (names ending in
# "_testing" or "test_main", or linking GoogleTest, whose library is static) stay static, so each
# test program has one GoogleTest.
function(meridale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  string(REGEX REPLACE "^meridale_" "" alias ${name})
  set(type ${MERIDALE_LIBRARY_TYPE})
  if(name MATCHES "(_testing|test_main)$" OR "${ARG_PUBLIC_LIBS};${ARG_PRIVATE_LIBS}" MATCHES "GTest::")
    set(type STATIC)
  endif()
  if(ARG_SOURCES)
    add_library(${name} ${type} ${ARG_SOURCES})
    if(type STREQUAL "SHARED")
      # libmeridale_core.so rather than libcore.so; no NAME_EXPORTS define, so each object is
      # compiled as in the static build and ccache serves both.
      set_target_properties(${name} PROPERTIES OUTPUT_NAME meridale_${alias} DEFINE_SYMBOL "")
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
  add_library(meridale::${alias} ALIAS ${name})
endfunction()

# meridale_test(NAME [SUITES] [SOURCES ...] [LIBS ...] [COMMAND ...] [LAUNCHER ...]
#               [ENVIRONMENT ...] [LABELS ...] [TIMEOUT s] [RESOURCE_GROUPS spec]
#               [COSTS Suite=seconds ...])
# One test registered with ctest. By default a GoogleTest executable whose main
# (meridale_test_main) runs a QApplication on the offscreen platform, started through LAUNCHER
# when one is given; without SOURCES every tests/*.cpp is taken. With COMMAND the command itself
# is the test (a script, a checker) and nothing is built.
# With SUITES the program is registered as one ctest test per GoogleTest suite, NAME.Suite, each
# a process of its own (through LAUNCHER) running --gtest_filter=Suite.*, so ctest runs the
# suites side by side. The suites are listed from the program after each build of it; a suite
# added to a source file needs no change here. TIMEOUT is then each suite's.
# RESOURCE_GROUPS (ctest's property, e.g. local_clouds:1) caps how many such tests run at once
# when ctest is given a resource spec file (scripts/run-ctest writes one). COSTS names the suites
# known to take long, with about how many seconds, so that a first run starts them first.
function(meridale_test name)
  if(NOT MERIDALE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SUITES" "TIMEOUT;RESOURCE_GROUPS"
                        "SOURCES;LIBS;COMMAND;ENVIRONMENT;LABELS;LAUNCHER;COSTS" ${ARGN})
  if(ARG_COMMAND)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    if(NOT ARG_SOURCES)
      file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    endif()
    if(NOT ARG_SOURCES)
      return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} meridale_test_main GTest::gmock)
    if(NOT ARG_SUITES)
      add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${ARG_ENVIRONMENT}")
  if(ARG_SUITES AND NOT ARG_COMMAND)
    meridale_register_suites(${name} "${ARG_LAUNCHER}" ${ARG_TIMEOUT} "${ARG_LABELS}"
                             "${environment}" "${ARG_RESOURCE_GROUPS}" "${ARG_COSTS}")
    return()
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "${environment}")
  if(ARG_RESOURCE_GROUPS)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "${ARG_RESOURCE_GROUPS}")
  endif()
endfunction()

# The ctest tests NAME.Suite of meridale_test's SUITES. After each build the program lists its
# suites into NAME_suites.txt (cmake/list_test_suites.cmake); ctest reads that list each time it
# runs, through NAME_tests.cmake. Before the first build ctest sees one failing NAME_NOT_BUILT.
# Each suite's session is told its name (MERIDALE_SESSION_NAME) for its failure screenshot, and
# the suites carry a high COST so that a first run, with no times measured yet, starts them
# before the short tests instead of after them. `costs` (Suite=seconds, ...) names the suites
# known to take long, which start first of all: the last suite to start is then a short one.
function(meridale_register_suites name launcher timeout labels environment resources costs)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.txt)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUTPUT=${list_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/list_test_suites.cmake
    COMMENT "Listing the suites of ${name}"
    VERBATIM)
  set(command "")
  foreach(part IN LISTS launcher)
    string(APPEND command " [==[${part}]==]")
  endforeach()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  file(GENERATE OUTPUT ${script} CONTENT "\
# Generated by meridale_register_suites: one test per suite of ${name}.
if(EXISTS [==[${list_file}]==])
  file(STRINGS [==[${list_file}]==] suites)
  set(environment [==[${environment}]==])
  set(costs [==[${costs}]==])
  foreach(suite IN LISTS suites)
    set(cost 1000)
    foreach(known IN LISTS costs)
      if(known MATCHES \"^\${suite}=([0-9]+)$\")
        math(EXPR cost \"1000 + \${CMAKE_MATCH_1}\")
      endif()
    endforeach()
    add_test(${name}.\${suite}${command} [==[$<TARGET_FILE:${name}>]==]
             --gtest_filter=\${suite}.*)
    set_tests_properties(${name}.\${suite} PROPERTIES TIMEOUT ${timeout} COST \${cost}
      LABELS [==[${labels}]==] RESOURCE_GROUPS [==[${resources}]==]
      ENVIRONMENT \"\${environment};MERIDALE_SESSION_NAME=${name}.\${suite}\")
  endforeach()
else()
  add_test(${name}_NOT_BUILT [==[${CMAKE_COMMAND}]==] -E echo [==[${name} is not built]==])
  set_tests_properties(${name}_NOT_BUILT PROPERTIES WILL_FAIL TRUE)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# meridale_quick_test(NAME [GL] [SOURCES ...] [LIBS ...] [ENVIRONMENT ...] [LABELS ...] [TIMEOUT s])
# A test of views (QQuickView, QQuickWindow, items). By default it runs on the offscreen platform
# with the software scene graph: layout, input and the pixels of painted items, fast and the same
# on every machine. GL runs it under Xvfb with Mesa's OpenGL instead, for what only a GPU backend
# draws (layers, masks, shaders); such tests carry the label `gl` (ctest -L gl / -LE gl).
function(meridale_quick_test name)
  cmake_parse_arguments(ARG "GL" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  set(pass LIBS ${ARG_LIBS} Qt6::Quick Qt6::Qml)
  if(ARG_SOURCES)
    list(APPEND pass SOURCES ${ARG_SOURCES})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND pass TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_GL)
    find_program(MERIDALE_XVFB_RUN xvfb-run REQUIRED)
    # Mesa keeps driver state for the life of the process, which LeakSanitizer would report.
    meridale_test(${name} ${pass} LABELS quick gl ${ARG_LABELS}
      LAUNCHER ${MERIDALE_XVFB_RUN} -a -s "-screen 0 1280x800x24"
      ENVIRONMENT QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=rhi QSG_RHI_BACKEND=opengl
                  QSG_RENDER_LOOP=basic
                  "ASAN_OPTIONS=detect_leaks=0:strict_init_order=1:detect_stack_use_after_return=0"
                  ${ARG_ENVIRONMENT})
  else()
    meridale_test(${name} ${pass} LABELS quick ${ARG_LABELS}
      ENVIRONMENT QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QSG_RENDER_LOOP=basic
                  ${ARG_ENVIRONMENT})
  endif()
endfunction()

# meridale_benchmark(NAME [SOURCES ...] [LIBS ...])
# A Google Benchmark executable; never part of ctest.
function(meridale_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # Every benchmark program runs through the shared main (bench/support).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} meridale::bench_support)
endfunction()

# meridale_desktop_test(NAME [SUITES] [SOURCES ...] [LIBS ...] [ENVIRONMENT ...] [LABELS ...]
#                       [TIMEOUT s] [RESOURCE_GROUPS spec] [COSTS Suite=seconds ...])
# A test of real windows on the xcb platform, run inside a desktop session of its own
# (host/harness/desktop_session: Xvfb on a free display, openbox, trayer, a private session bus
# and runtime folder; a screenshot on failure). Such tests carry the label `desktop`. SUITES as
# in meridale_test: each suite then runs in a desktop session of its own.
function(meridale_desktop_test name)
  cmake_parse_arguments(ARG "SUITES" "TIMEOUT;RESOURCE_GROUPS"
                        "SOURCES;LIBS;ENVIRONMENT;LABELS;COSTS" ${ARGN})
  set(pass LIBS ${ARG_LIBS})
  if(ARG_COSTS)
    list(APPEND pass COSTS ${ARG_COSTS})
  endif()
  if(ARG_SUITES)
    list(APPEND pass SUITES)
  endif()
  if(ARG_RESOURCE_GROUPS)
    list(APPEND pass RESOURCE_GROUPS ${ARG_RESOURCE_GROUPS})
  endif()
  if(ARG_SOURCES)
    list(APPEND pass SOURCES ${ARG_SOURCES})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND pass TIMEOUT ${ARG_TIMEOUT})
  endif()
  # The X and GL libraries keep state for the life of the process, which LeakSanitizer reports.
  meridale_test(${name} ${pass} LABELS desktop ${ARG_LABELS}
    LAUNCHER ${PROJECT_SOURCE_DIR}/host/harness/desktop_session
    ENVIRONMENT QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic
                "ASAN_OPTIONS=detect_leaks=0:strict_init_order=1:detect_stack_use_after_return=0"
                MERIDALE_SCREENSHOT_DIR=${CMAKE_CURRENT_BINARY_DIR}
                ${ARG_ENVIRONMENT})
endfunction()

# The code qmlcachegen generates from the QML files, one C++ file per QML file, is compiled in
# batches (a unity build of those files only) in the test build: each of the several hundred
# small files would otherwise parse the same Qt headers again, which is most of its compile
# time. Every generated file keeps its symbols in names of its own, so batching changes no
# code. The target's other sources compile one by one as before. Run once every folder has
# added its targets.
function(meridale_batch_qml_cache)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      set(generated "")
      set(others "")
      foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
          continue()
        elseif(source MATCHES "/\\.rcc/qmlcache/.*\\.cpp$" AND NOT source MATCHES "_qmlcache_loader\\.cpp$")
          list(APPEND generated ${source})
        else()
          list(APPEND others ${source})
        endif()
      endforeach()
      list(LENGTH generated count)
      if(count LESS 2)
        continue()
      endif()
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
      if(others)
        set_source_files_properties(${others} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endwhile()
endfunction()
if(MERIDALE_SHARED_LIBS AND MERIDALE_SANITIZE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL meridale_batch_qml_cache)
endif()
