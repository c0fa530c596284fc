#!/usr/bin/env bash
# The Debian packages as a user gets them, from `make package` (build/package,
# or the directory given): daycount, libdaycount-winkit<N> and
# libdaycount-winkit-dev install together with dpkg -i; examples/ builds
# against them with find_package(daycount 2), on the shared and the static
# library, and examples/hello_window.cpp and tests/guest/kit_guest.cpp with
# pkg-config, both ways; each runs; the program runs; then the three are
# purged and leave none of their files behind.
#
# It installs into the system, so it needs root and dpkg, and it does not
# replace packages of these names that are installed already: it says why
# and skips in each case.
#
#   .ci/packages.sh [PACKAGE_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath "${1:-build/package}")
names=(daycount libdaycount-winkit-dev)
mapfile -t debs < <(find "$dir" -maxdepth 1 -name '*.deb' | sort)
[[ ${#debs[@]} -eq 3 ]] || { echo "packages: want the three packages in $dir (make package)" >&2; exit 1; }
for deb in "${debs[@]}"; do
    name=$(dpkg-deb -f "$deb" Package)
    [[ $name == libdaycount-winkit[0-9]* ]] && names+=("$name")
done

# A library package holds the library alone: headers belong to -dev, so
# that library packages of two majors can be installed side by side.
for deb in "${debs[@]}"; do
    [[ $(dpkg-deb -f "$deb" Package) == libdaycount-winkit[0-9]* ]] || continue
    if dpkg-deb -c "$deb" | grep -q ' \./usr/include/'; then
        echo "packages: $(basename "$deb") holds headers, which belong to -dev" >&2
        exit 1
    fi
done
echo "ok   the library package holds no header"

skip() {
    echo "skip packages: $*"
    exit 0
}
command -v dpkg >/dev/null || skip "no dpkg"
[[ $(id -u) -eq 0 ]] || skip "installing needs root"
for name in "${names[@]}"; do
    if dpkg-query -W -f '${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
        skip "$name is installed already, and would be replaced"
    fi
done

work=$(mktemp -d)
expected=$PWD/examples/hello_window.expected
cxx=${CXX:-g++}
files=$work/files
purge() {
    dpkg --purge "${names[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap purge EXIT

fail() {
    echo "packages: $*" >&2
    exit 1
}

dpkg -i "${debs[@]}" >/dev/null
echo "ok   dpkg -i: ${names[*]}"
for name in "${names[@]}"; do
    dpkg-query -L "$name" >>"$files"
done

run_example() {
    local name=$1 program=$2
    DAYCOUNT_CONSOLE=text "$program" >"$work/out" || fail "$name: the example failed"
    diff -u "$expected" "$work/out" || fail "$name: not examples/hello_window.expected"
    echo "ok   $name"
}

cmake -S examples -B "$work/examples" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/examples" -j "${JOBS:-8}" >/dev/null
run_example "find_package, shared" "$work/examples/hello_window"
run_example "find_package, static" "$work/examples/hello_window_static"
ldd "$work/examples/hello_window" | grep -Eq '=> (/usr)?/lib/.*/libdaycount-winkit\.so\.2 ' ||
    fail "hello_window does not load the installed libdaycount-winkit.so.2"

for pc in daycount-winkit daycount-winkit-static; do
    # shellcheck disable=SC2046
    "$cxx" -Wall -Wextra -Werror examples/hello_window.cpp $(pkg-config --cflags --libs $pc) \
        -o "$work/hello_$pc"
    run_example "pkg-config $pc" "$work/hello_$pc"
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -Wall -Wextra -Werror tests/guest/kit_guest.cpp \
        $(pkg-config --cflags --libs $pc) -o "$work/guest_$pc"
    out=$(printf a | DAYCOUNT_CONSOLE=text "$work/guest_$pc" names)
    [[ $out == *"key 97, own 42, the guest's own"* ]] || fail "the guest on $pc:
$out"
    echo "ok   a guest with names of its own, $pc"
done

daycount --version | grep -q '^daycount ' || fail "the installed daycount does not run"
echo "ok   daycount --version"

dpkg --purge "${names[@]}" >/dev/null
# Every file gone, and the directories of the project's own names too.
left=""
while read -r path; do
    if [[ -e $path && (! -d $path || $path == *daycount*) ]]; then
        left+=" $path"
    fi
done <"$files"
[[ -z $left ]] || fail "left after the purge:$left"
echo "ok   dpkg --purge: nothing left"
