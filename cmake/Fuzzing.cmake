# libFuzzer builds: clang only. Everything is instrumented for coverage; the fuzz programs
# themselves add -fsanitize=fuzzer.
option(TESSORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TESSORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSORA_FUZZ needs clang (use the 'fuzz' preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Every fuzz program, built by `cmake --build --preset fuzz`; the list names each with its corpus.
  add_custom_target(fuzzers)
  set(TESSORA_FUZZER_LIST ${CMAKE_BINARY_DIR}/fuzzers.tsv)
  file(WRITE ${TESSORA_FUZZER_LIST} "")
endif()

# Shared libraries are linked with every symbol resolved, except where clang instruments them: its
# sanitizer and coverage runtimes are linked into the executables only, so a library leaves their
# symbols to the program that loads it.
set(TESSORA_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (TESSORA_SANITIZE OR TESSORA_FUZZ))
  set(TESSORA_NO_UNDEFINED "")
endif()
