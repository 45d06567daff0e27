# Cross-builds for 64-bit Windows with mingw-w64 (posix threads, so std::thread and
# std::mutex work) and runs the results, tests included, through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine finds no mingw runtime DLLs next to the programs (they exit with 53 without a word),
# so everything is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# No -municode here: it makes wmain the entry point, and every program of this build (GoogleTest's
# main included) has a plain main. A target with a wmain adds it itself.

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
