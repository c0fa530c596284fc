#!/usr/bin/env bash
# The window kit as other programs use it, from a release build that exists
# (build/release, or the directory given):
#  1. `cmake --install` into a temporary prefix; every installed header
#     compiles on its own from there, and no internal header is installed;
#  2. examples/ as a project of its own, through find_package(daycount), and
#     examples/hello_window.cpp through pkg-config: both run with the text
#     console and show examples/hello_window.expected;
#  3. examples/guest, which brings the project in with add_subdirectory and
#     default options: it configures without GoogleTest, gets only the kit's
#     targets, builds and runs the same example, and installs nothing of the
#     project's.
#
#   .ci/consumers.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=$(realpath "${1:-build/release}")
jobs=${JOBS:-8}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
expected=$top/examples/hello_window.expected
cxx=${CXX:-g++}

fail() {
    echo "consumers: $*" >&2
    exit 1
}

# run_example NAME PROGRAM: the example's text screen must be the expected one.
run_example() {
    local name=$1 program=$2
    if ! DAYCOUNT_CONSOLE=text "$program" >"$work/$name.out"; then
        fail "$name: the example failed"
    fi
    if ! diff -u "$expected" "$work/$name.out"; then
        fail "$name: the example's screen is not examples/hello_window.expected"
    fi
    echo "ok   $name"
}

# 1. The installed tree.
cmake --install "$build" --prefix "$prefix" >/dev/null
include=$prefix/include
headers=$(cd "$include" && find daycount -name '*.h' | sort)
[[ -n $headers ]] || fail "no header installed under include/daycount"
for internal in backend.h console_state.h keys.h render_bytes.h dos_path.h cp437.h terminal_session.h; do
    found=$(find "$include" -name "$internal")
    [[ -z $found ]] || fail "internal header installed: ${found#"$include"/}"
done
for header in $headers; do
    if ! printf '#include <%s>\n' "$header" |
        "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ -; then
        fail "installed $header does not compile on its own"
    fi
done
echo "ok   installed headers compile on their own: $(echo $headers)"

# 2. Against the installed package: CMake, then pkg-config.
cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/examples" -j "$jobs" >/dev/null
run_example find_package "$work/examples/hello_window"

if command -v pkg-config >/dev/null; then
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
    # shellcheck disable=SC2046
    "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror examples/hello_window.cpp \
        $(pkg-config --cflags --libs daycount-winkit) -o "$work/hello_pkg_config"
    run_example pkg-config "$work/hello_pkg_config"
else
    echo "skip pkg-config: not installed (apt-get install pkg-config)"
fi

# 3. Brought in with add_subdirectory, default options, no GoogleTest.
cmake -S examples/guest -B "$work/guest" -DDAYCOUNT_SOURCE_DIR="$top" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON --no-warn-unused-cli >/dev/null
cmake --build "$work/guest" -j "$jobs" >/dev/null
run_example add_subdirectory "$work/guest/hello_window"
cmake --install "$work/guest" --prefix "$work/guest-prefix" >/dev/null
if [[ -d $work/guest-prefix ]] && [[ -n $(find "$work/guest-prefix" -type f) ]]; then
    fail "add_subdirectory: the project installed files into its host's prefix:
$(cd "$work/guest-prefix" && find . -type f)"
fi
echo "ok   add_subdirectory adds only daycount_platform and daycount_winkit, installs nothing"
