if(TESSORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the cross-thread tests. Qt comes from the distribution without it: Qt's own
# atomics are not seen, so reports inside Qt's shared-data reference counting are suppressed
# (tests/tsan.supp) while races in this project's code are reported.
if(TESSORA_SANITIZE_THREAD)
  if(TESSORA_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
