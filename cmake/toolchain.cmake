# Compiler launcher, linker, and the warning and sanitizer flags shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM AND NOT MSVC)
  add_link_options(-fuse-ld=mold)
endif()

# The test build (Debug with tests) makes every library a shared library: each of its test
# programs then holds only its own code and loads the libraries it uses, so the application's
# code, its sanitizer data and its debug information are on disk once instead of once per test
# program, and a test program links in a second. Other builds keep static libraries, so the
# program's module `app` holds all of its code and exports one symbol.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND MERIDALE_BUILD_TESTS AND NOT MERIDALE_FUZZ)
  set(meridale_shared_libs_default ON)
else()
  set(meridale_shared_libs_default OFF)
endif()
option(MERIDALE_SHARED_LIBS "Build the libraries as shared libraries (the test build)"
       ${meridale_shared_libs_default})
if(MERIDALE_SHARED_LIBS)
  set(MERIDALE_LIBRARY_TYPE SHARED)
else()
  set(MERIDALE_LIBRARY_TYPE STATIC)
endif()

# Split debug information: each object's debug information stays in a .dwo file beside it
# instead of being copied into every program and library that links the object. gdb reads the
# .dwo files from the build folder; mold gives each program an index of them in place of the name
# tables the compiler writes for it. The sanitizers' stack traces then lack file and line, so it
# is off by default: with shared libraries (above) the debug information is on disk once anyway.
option(MERIDALE_SPLIT_DEBUG_INFO "Keep debug information in .dwo files (Debug builds)" OFF)
if(MERIDALE_SPLIT_DEBUG_INFO AND NOT MSVC AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-gsplit-dwarf)
  if(MOLD_PROGRAM)
    add_link_options(-Wl,--gdb-index)
  endif()
endif()

# One interface target carries the flags, each asked of the compiler first, so GCC, Clang and
# MSVC each get only what they understand. Every target made after this links it.
include(CheckCXXCompilerFlag)
add_library(meridale_build_settings INTERFACE)
add_library(meridale::build_settings ALIAS meridale_build_settings)

if(MSVC)
  set(meridale_warning_flags /W4 /permissive-)
else()
  set(meridale_warning_flags -Wall -Wextra -Wno-missing-field-initializers)
endif()
foreach(flag IN LISTS meridale_warning_flags)
  string(MAKE_C_IDENTIFIER "MERIDALE_CXX_FLAG${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    target_compile_options(meridale_build_settings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endif()
endforeach()

if(MERIDALE_SANITIZE)
  if(MSVC)
    # MSVC has AddressSanitizer only.
    set(meridale_sanitize_compile /fsanitize=address)
    set(meridale_sanitize_link)
  else()
    set(meridale_sanitize_compile -fsanitize=address,undefined -fno-omit-frame-pointer
                                  -fno-sanitize-recover=undefined)
    set(meridale_sanitize_link -fsanitize=address,undefined)
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS ${meridale_sanitize_link})
  check_cxx_compiler_flag("${meridale_sanitize_compile}" MERIDALE_CXX_SANITIZERS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT MERIDALE_CXX_SANITIZERS)
    message(FATAL_ERROR "MERIDALE_SANITIZE: ${CMAKE_CXX_COMPILER_ID} cannot build with "
                        "${meridale_sanitize_compile}")
  endif()
  target_compile_options(meridale_build_settings INTERFACE ${meridale_sanitize_compile})
  target_link_options(meridale_build_settings INTERFACE ${meridale_sanitize_link})
endif()

# Fuzz builds: libFuzzer's coverage with AddressSanitizer and UndefinedBehaviorSanitizer on every
# target; only the fuzz targets link libFuzzer's driver. Clang 14 cannot build coroutines with
# its function-type check, so that one check stays off.
if(MERIDALE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MERIDALE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  target_compile_options(meridale_build_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(meridale_build_settings INTERFACE -fsanitize=address,undefined)
endif()

link_libraries(meridale::build_settings)
