find_package(GTest REQUIRED)
include(GoogleTest)

# tessora_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>])
# Builds one GoogleTest program and registers its tests with CTest.
function(tessora_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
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
