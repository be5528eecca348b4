# The posix thread model: the C++ standard threads (std::mutex) need it.
set(CMAKE_C_COMPILER ${VZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VZ_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine, in a prefix private to the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec)
