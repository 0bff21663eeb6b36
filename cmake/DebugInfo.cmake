# Debug information is most of what a build leaves on disk: dozens of test programs each link the
# program's libraries, and the sanitizer build stands beside the normal one. Debug sections are
# therefore stored compressed, and the optimised build keeps line tables only, which is what its
# backtraces and profiles use; the Debug build keeps full information for the debugger.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-gz)
  add_link_options(-gz)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()
