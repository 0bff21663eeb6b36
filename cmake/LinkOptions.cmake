# Relative relocations packed into a bitmap (DT_RELR) where the linker and the C library know them:
# the program's and the libraries' tables of addresses to relocate at load then take a page or two
# instead of hundreds of kilobytes, which every start reads (and keeps resident) before main().
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" TESSORA_LINKER_PACKS_RELATIVE_RELOCS)
if(TESSORA_LINKER_PACKS_RELATIVE_RELOCS)
  add_link_options(LINKER:-z,pack-relative-relocs)
endif()
