# The language and warning settings of every build of the project's C++: the native build
# (the root CMakeLists.txt), the WebAssembly core (web/wasm) and the fuzz targets (tests/fuzz),
# which are separate CMake projects and include this file, so that they cannot drift apart.
# Warnings are errors in each.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
set(TINTAVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
