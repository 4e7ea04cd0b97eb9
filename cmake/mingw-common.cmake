# What both MinGW-w64 toolchain files share; QUENMAR_MINGW_TRIPLET names the compiler's prefix.
set(CMAKE_C_COMPILER ${QUENMAR_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENMAR_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${QUENMAR_MINGW_TRIPLET}-windres)
# The linker's companions (strip, objdump) are found by CMake from the compiler's prefix.

# Look for libraries and headers in the cross sysroot only, never in the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENMAR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
