# Cross build of the 32-bit Windows files with mingw-w64 (i686).
include(${CMAKE_CURRENT_LIST_DIR}/win32-i686.cmake)
set(CMAKE_C_COMPILER ${OSTROD_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OSTROD_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${OSTROD_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${OSTROD_TRIPLE}-dlltool)
# The PE32 files need only the C runtime and KERNEL32: the GCC runtimes are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
