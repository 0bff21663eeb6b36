# The program's code that runs on the way to its first window lies side by side in the program's
# file: each function is compiled into a section of its own, and LLVM's linker places the functions
# app/startup-functions.txt names (made by bench/load/startup_functions.py) together. The start then
# reads and keeps resident some hundred kilobytes of the program's code instead of pages spread over
# all of its 3.5 MB. GNU ld has no such ordering; without LLVM's linker the program links as before.
# Sanitized builds keep GNU ld: their layout does not matter.
set(TESSORA_STARTUP_FUNCTIONS ${PROJECT_SOURCE_DIR}/app/startup-functions.txt)
set(TESSORA_ORDERS_STARTUP_CODE OFF)
if(NOT TESSORA_SANITIZE AND NOT TESSORA_SANITIZE_THREAD)
  # Version 15 and later write the packed relative relocations the C library accepts.
  find_program(TESSORA_LLD NAMES ld.lld PATHS /usr/lib/llvm-16/bin NO_DEFAULT_PATH)
  if(TESSORA_LLD)
    # GCC takes "-fuse-ld=lld" as the "ld.lld" of its -B folders: a folder holding only this one.
    set(TESSORA_LLD_FOLDER ${CMAKE_BINARY_DIR}/startup-order-linker)
    file(MAKE_DIRECTORY ${TESSORA_LLD_FOLDER})
    file(CREATE_LINK ${TESSORA_LLD} ${TESSORA_LLD_FOLDER}/ld.lld SYMBOLIC)
    set(TESSORA_ORDERS_STARTUP_CODE ON)
  else()
    message(STATUS "LLVM's linker 16 not found: the program's start-up code is not laid out together")
  endif()
endif()

# Compiles <target>'s functions into sections of their own, so that the linker can place them.
function(tessora_functions_in_sections target)
  if(TESSORA_ORDERS_STARTUP_CODE)
    target_compile_options(${target} PRIVATE -ffunction-sections)
  endif()
endfunction()

# Links the program <target> with its start-up functions side by side.
function(tessora_order_startup_code target)
  tessora_functions_in_sections(${target})
  # At start the dynamic loader looks up each symbol the program and its libraries need, trying the
  # libraries in the order the program names them. Nearly all are Qt's or the C++ library's: named
  # first, they are found at the first tries rather than after each of the program's other libraries.
  # A sanitizer's run-time library must come first of all, so sanitized builds keep the usual order.
  if(NOT TESSORA_SANITIZE AND NOT TESSORA_SANITIZE_THREAD AND NOT TESSORA_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed
      $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core> -lstdc++ LINKER:--pop-state)
  endif()
  if(TESSORA_ORDERS_STARTUP_CODE)
    target_link_options(${target} PRIVATE -B${TESSORA_LLD_FOLDER}/ -fuse-ld=lld
      LINKER:--symbol-ordering-file=${TESSORA_STARTUP_FUNCTIONS} LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TESSORA_STARTUP_FUNCTIONS})
  endif()
endfunction()
