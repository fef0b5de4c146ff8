#!/usr/bin/env bash
# Cross-builds the plain C++ layers (model, persist, render) and their GoogleTest cases for
# Windows with MinGW-w64 and runs the cases under Wine. The Qt layers are not built: Debian
# has no Qt for MinGW. Installs what it needs (apt-get, as root or through sudo).
# Usage: scripts/check-windows.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/build-windows}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null \
    || [ ! -d /usr/src/googletest ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build
fi

work=$out/setup
mkdir -p "$work/gtest-config"
cat > "$work/toolchain.cmake" <<'CMAKE'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
CMAKE
# GoogleTest is built from Debian's sources; the project's find_package then finds it made.
echo 'set(GTest_FOUND TRUE)' > "$work/gtest-config/GTestConfig.cmake"
cat > "$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(vorlan_windows_check C CXX)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest \${CMAKE_BINARY_DIR}/googletest)
set(GTest_DIR $work/gtest-config CACHE PATH "" FORCE)
add_subdirectory($root \${CMAKE_BINARY_DIR}/vorlan)
CMAKE

cmake -S "$work" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVORLAN_BUILD_GUI=OFF
cmake --build "$out" -j"$(nproc)"

tests=$out/vorlan/tests
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$tests/"
export WINEPREFIX=$out/wine WINEDEBUG=-all
status=0
for exe in "$tests"/*_tests.exe; do
    echo "== $(basename "$exe")"
    (cd "$tests" && wine "$exe" --gtest_brief=1) || status=1
done
exit $status
