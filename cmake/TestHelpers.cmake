find_package(GTest REQUIRED)
include(GoogleTest)

# tessora_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>])
# Builds one GoogleTest program and registers its tests with CTest.
function(tessora_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES TESSORA_GTEST ON)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    TESSORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSORA_SHARED_DIR="${TESSORA_SHARED_DIR}"
    TESSORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Parameters go into the test names by index, not by their bytes, so names stay stable between builds.
  # Listing runs when ctest starts; a sanitizer build on a loaded machine may need more than the
  # default five seconds for it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()

# tessora_add_screen_tests(<prefix> TARGET <program> SCREEN <WxHxD> SUITE <suite> TESTS <names...>
#                          [INSTANCE <name>] [ARGS <args...>] [ENV <VAR=value...>] [COST <n>] [TIMEOUT <s>])
# One CTest entry per test of a GoogleTest program that drives real widgets, each on an X server, in
# a HOME and a working folder of its own (the device library keeps its instrument files in the
# working folder), so the slow screen tests of one program run side by side. INSTANCE names the
# instance of a value-parameterised suite (SUITE is then "<Instantiation>/<Suite>").
# Each program gets one more entry, <program>_screen_tests_registered: every test named exists, and
# a program that is not also registered whole by tessora_add_gtest has no test left out.
function(tessora_add_screen_tests prefix)
  cmake_parse_arguments(ARG "ATSPI" "TARGET;SCREEN;SUITE;INSTANCE;COST;TIMEOUT" "TESTS;ARGS;ENV" ${ARGN})
  # ATSPI: in a D-Bus session of its own with an accessibility bus and Qt's bridge on, where the
  # test reads its controls from outside as a screen reader does (TESSORA_ATSPI_NAMES).
  set(session "")
  if(ARG_ATSPI)
    set(session "XDG_RUNTIME_DIR=$(mktemp -d) QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 TESSORA_ATSPI_NAMES=1 dbus-run-session -- ")
  endif()
  set(args "")
  foreach(arg IN LISTS ARG_ARGS)
    string(APPEND args " \"${arg}\"")
  endforeach()
  set(instance "")
  if(NOT "${ARG_INSTANCE}" STREQUAL "")
    set(instance "/${ARG_INSTANCE}")
  endif()
  foreach(test IN LISTS ARG_TESTS)
    set(filter "${ARG_SUITE}.${test}${instance}")
    add_test(NAME ${prefix}_${test}
      COMMAND sh -c "cd \"$(mktemp -d)\" && HOME=$(mktemp -d) ${session}${TESSORA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/xvfb.py ${ARG_SCREEN} \"$<TARGET_FILE:${ARG_TARGET}>\"${args} \"--gtest_filter=${filter}\"")
    if(ARG_COST)
      set_tests_properties(${prefix}_${test} PROPERTIES COST ${ARG_COST})
    endif()
    if(ARG_TIMEOUT)
      set_tests_properties(${prefix}_${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_ENV)
      set_tests_properties(${prefix}_${test} PROPERTIES ENVIRONMENT "${ARG_ENV}")
    endif()
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY TESSORA_SCREEN_TESTS "${filter}")
  endforeach()
  get_property(checked TARGET ${ARG_TARGET} PROPERTY TESSORA_SCREEN_CHECK)
  if(NOT checked)
    set_property(TARGET ${ARG_TARGET} PROPERTY TESSORA_SCREEN_CHECK ON)
    # A deferred call reads its arguments when it runs: the target's name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tessora_check_screen_tests [[${ARG_TARGET}]])")
  endif()
endfunction()

# Run once a folder's list is read, when every screen test of <target> is named.
function(_tessora_check_screen_tests target)
  get_property(tests TARGET ${target} PROPERTY TESSORA_SCREEN_TESTS)
  get_property(whole TARGET ${target} PROPERTY TESSORA_GTEST)
  set(mode --all)
  if(whole)
    set(mode --named)
  endif()
  add_test(NAME ${target}_screen_tests_registered
    COMMAND ${TESSORA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/screen_tests_registered.py ${mode}
            $<TARGET_FILE:${target}> ${tests})
endfunction()

# tessora_add_fuzzer(<name>_fuzzer SOURCES <files...> LIBS <libs...> CORPUS <folder> [DICT <file>] [ENV <VAR=value...>])
# One fuzz target of a reader of outside data. Every build replays the checked-in corpus through it
# as the test <name>_fuzzer_corpus_replay (the asan preset under ASan+UBSan); the clang "fuzz" preset
# also builds the libFuzzer program, adds it to the `fuzzers` target and lists it in
# fuzzers.tsv for scripts/fuzz and scripts/fuzz-all.
function(tessora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;DICT" "SOURCES;LIBS;ENV;DEFINES" ${ARGN})
  if(NOT name MATCHES "_fuzzer$")
    message(FATAL_ERROR "fuzz program names end in _fuzzer: ${name}")
  endif()
  string(REGEX REPLACE "_fuzzer$" "_replay" replay ${name})
  add_executable(${replay} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzCorpusReplay.cpp)
  target_link_libraries(${replay} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${replay} PRIVATE ${ARG_DEFINES})
  add_test(NAME ${name}_corpus_replay COMMAND ${replay} ${ARG_CORPUS})
  if(ARG_ENV)
    set_tests_properties(${name}_corpus_replay PROPERTIES ENVIRONMENT "${ARG_ENV}")
  endif()
  if(TESSORA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
    file(APPEND ${TESSORA_FUZZER_LIST} "${name}\t${CMAKE_CURRENT_BINARY_DIR}/${name}\t${ARG_CORPUS}\t${ARG_DICT}\n")
  endif()
endfunction()

# tessora_add_desktop_tests(<prefix> TARGET <gtest program> FILTER <gtest filter> DESKTOPS <locales...>
#                           [SCREEN <WxHxD>])
# Runs the tests the filter picks once more on each desktop named (de_DE: LC_ALL=de_DE.UTF-8), the
# locale set in the environment before the program starts, as a desktop session sets it. With
# SCREEN they run on an X server of that size of their own instead of offscreen.
function(tessora_add_desktop_tests prefix)
  cmake_parse_arguments(ARG "" "TARGET;FILTER;SCREEN" "DESKTOPS" ${ARGN})
  foreach(desktop IN LISTS ARG_DESKTOPS)
    if(ARG_SCREEN)
      add_test(NAME ${prefix}_${desktop}
        COMMAND ${TESSORA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/xvfb.py ${ARG_SCREEN}
                $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${ARG_FILTER})
      set_tests_properties(${prefix}_${desktop} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=${desktop}.UTF-8")
      # A single test named: the program's screen-test check counts it as registered.
      if(NOT ARG_FILTER MATCHES "[*?:]")
        set_property(TARGET ${ARG_TARGET} APPEND PROPERTY TESSORA_SCREEN_TESTS "${ARG_FILTER}")
      endif()
    else()
      add_test(NAME ${prefix}_${desktop} COMMAND $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${ARG_FILTER})
      set_tests_properties(${prefix}_${desktop} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=${desktop}.UTF-8")
    endif()
  endforeach()
endfunction()
