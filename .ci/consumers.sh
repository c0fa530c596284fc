#!/usr/bin/env bash
# The window kit as other programs use it, from a release build that exists
# (build/release, or the directory given):
#  1. `cmake --install` into a temporary prefix; every installed header
#     compiles on its own from there, as C++17 and as C++20, and no internal
#     header is installed;
#  2. examples/ as a project of its own, through find_package(daycount 2),
#     on the shared and on the static library, and examples/hello_window.cpp
#     through pkg-config, daycount-winkit and daycount-winkit-static, with
#     the compiler's own language level: each runs with the text console and
#     shows examples/hello_window.expected; tests/guest/kit_guest.cpp, whose
#     own key_read, render_text and on_resize share names with the kit's
#     inner functions, links and runs against both libraries;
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
    if ! DAYCOUNT_CONSOLE=text LD_LIBRARY_PATH=$prefix/lib "$program" >"$work/$name.out"; then
        fail "$name: the example failed"
    fi
    if ! diff -u "$expected" "$work/$name.out"; then
        fail "$name: the example's screen is not examples/hello_window.expected"
    fi
    echo "ok   $name"
}

# run_guest NAME PROGRAM: the guest's own functions and the kit's both work.
run_guest() {
    local name=$1 program=$2 out
    out=$(printf a | DAYCOUNT_CONSOLE=text LD_LIBRARY_PATH=$prefix/lib "$program" names) ||
        fail "$name: the guest failed"
    [[ $out == *"key 97, own 42, the guest's own"* ]] || fail "$name: the guest's screen:
$out"
    echo "ok   $name"
}

# 1. The installed tree.
cmake --install "$build" --prefix "$prefix" >/dev/null
include=$prefix/include
headers=$(cd "$include" && find daycount -name '*.h' | sort)
[[ -n $headers ]] || fail "no header installed under include/daycount"
for internal in backend.h console_state.h test_hooks.h keys.h render_bytes.h dos_path.h cp437.h \
    terminal_session.h ending_signals.h seven_bit_glyphs.h quote.h text_rules.h; do
    found=$(find "$include" -name "$internal")
    [[ -z $found ]] || fail "internal header installed: ${found#"$include"/}"
done
for header in $headers; do
    for standard in c++17 c++20; do
        if ! printf '#include <%s>\n' "$header" |
            "$cxx" -std=$standard -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ -; then
            fail "installed $header does not compile on its own as $standard"
        fi
    done
done
echo "ok   installed headers compile on their own as C++17 and C++20: $(echo $headers)"

# 2. Against the installed package: CMake, then pkg-config.
cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/examples" -j "$jobs" >/dev/null
run_example "find_package, shared" "$work/examples/hello_window"
run_example "find_package, static" "$work/examples/hello_window_static"
readelf -d "$work/examples/hello_window" | grep -q 'NEEDED.*libdaycount-winkit\.so\.2' ||
    fail "daycount::winkit: hello_window does not load libdaycount-winkit.so.2"
! readelf -d "$work/examples/hello_window_static" | grep -q 'NEEDED.*libdaycount-winkit' ||
    fail "daycount::winkit_static: hello_window_static loads the shared library"

if command -v pkg-config >/dev/null; then
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
    for pc in daycount-winkit daycount-winkit-static; do
        # shellcheck disable=SC2046
        "$cxx" -Wall -Wextra -Wpedantic -Werror examples/hello_window.cpp \
            $(pkg-config --cflags --libs $pc) -o "$work/hello_$pc"
        run_example "pkg-config $pc" "$work/hello_$pc"
        # shellcheck disable=SC2046
        "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/guest/kit_guest.cpp \
            $(pkg-config --cflags --libs $pc) -o "$work/guest_$pc"
        run_guest "names of the guest's own beside the kit's, $pc" "$work/guest_$pc"
    done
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
echo "ok   add_subdirectory adds only the kit's libraries, installs nothing"
