# Cross build for 32-bit Windows with Debian's mingw-w64 i686 toolchain.
# Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VORNET_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNET_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${VORNET_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${VORNET_MINGW_PREFIX}-windres)
find_program(VORNET_WIDL NAMES ${VORNET_MINGW_PREFIX}-widl widl REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VORNET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything links the C and C++ runtimes in, so the modules need only the
# system's own libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
