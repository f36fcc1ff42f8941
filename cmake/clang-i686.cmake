# Cross build of the 32-bit Windows files with clang and lld, beside the mingw-w64 GCC build, so
# that no assumption about the module's binary interface rests on one compiler. Clang takes the C
# runtime's headers and libraries from mingw-w64, but does not find the C++ library GCC's
# mingw-w64 build carries: its headers and its library folder are named here.
include(${CMAKE_CURRENT_LIST_DIR}/win32-i686.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${OSTROD_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${OSTROD_TRIPLE})
set(CMAKE_RC_COMPILER ${OSTROD_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${OSTROD_TRIPLE}-dlltool)
set(OSTROD_GCC_DIR /usr/lib/gcc/${OSTROD_TRIPLE}/12-win32)
set(OSTROD_CXX_INCLUDE ${OSTROD_GCC_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem ${OSTROD_CXX_INCLUDE} -isystem ${OSTROD_CXX_INCLUDE}/${OSTROD_TRIPLE} -isystem ${OSTROD_CXX_INCLUDE}/backward")
# As the GCC build: the compiler's runtimes linked in, so the files need only the C runtime and
# KERNEL32.
# The C++ flags reach the link too, where the include folders are of no use.
set(OSTROD_CLANG_LINK "-fuse-ld=lld -L${OSTROD_GCC_DIR} -static-libgcc -static-libstdc++ -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${OSTROD_CLANG_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${OSTROD_CLANG_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${OSTROD_CLANG_LINK}")
