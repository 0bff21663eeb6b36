# libFuzzer builds: clang only. Everything is instrumented for coverage; the fuzz programs
# themselves add -fsanitize=fuzzer.
option(TESSORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TESSORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSORA_FUZZ needs clang (use the 'fuzz' preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
