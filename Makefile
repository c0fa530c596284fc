# The README's two commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCRATCH ?= $(CURDIR)/build/scratch
ARGS ?=
PREFIX ?= /usr/local

.PHONY: all run test test-release test-asan debug bench fuzz demo package install dos clean

# Everything of the release build: the program, the kit, its examples and,
# where GoogleTest is found, the tests.
all: build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS)

build/release/CMakeCache.txt:
	cmake --preset release

# Builds the program alone, then runs it in this terminal; GTPATH points at a
# scratch directory unless set.
run: build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS) --target daycount
	@mkdir -p $(SCRATCH)
	@GTPATH="$${GTPATH:-$(SCRATCH)}" ./build/release/daycount $(ARGS)

test: test-release test-asan

# The tests need GoogleTest: configuring again finds one installed since.
need_tests = @test -f $(1)/tests/CTestTestfile.cmake || { \
	echo "make test: GoogleTest was not found, so the tests were not built" \
	     "(on Debian: apt-get install libgtest-dev)" >&2; exit 1; }

test-release: build/release/CMakeCache.txt
	cmake build/release >/dev/null
	cmake --build build/release -j $(JOBS)
	$(call need_tests,build/release)
	ctest --test-dir build/release --output-on-failure --no-tests=error -j $(JOBS)

build/asan/CMakeCache.txt:
	cmake --preset asan

test-asan: build/asan/CMakeCache.txt
	cmake build/asan >/dev/null
	cmake --build build/asan -j $(JOBS)
	$(call need_tests,build/asan)
	ctest --test-dir build/asan --output-on-failure --no-tests=error -j $(JOBS)

debug:
	cmake --preset debug && cmake --build build/debug -j $(JOBS)

# Shows each operation of the text-window kit in turn in this terminal.
demo: build/release/CMakeCache.txt
	cmake --build build/release --target kit_demo && ./build/release/examples/kit_demo

# Installs the release build, stripped: bin/daycount, its manual page, and
# the window kit (headers in include/daycount/, the shared and static
# libraries, the CMake package, the pkg-config files and docs/winkit.md).
install: build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS) --target daycount daycount_winkit_shared daycount_winkit_static
	cmake --install build/release --prefix $(PREFIX) --strip

# The Debian packages, in build/package: daycount_<version>-1_<arch>.deb (the
# program), libdaycount-winkit<major>_... (the kit's shared library) and
# libdaycount-winkit-dev_... (headers, static library, CMake and pkg-config
# files).  A build of its own, of what they hold and nothing else, with the
# project's own warnings but not the presets' -Werror, installed under /usr
# with the multiarch library directory.  The same commit gives the same
# bytes from any checkout: SOURCE_DATE_EPOCH is its time unless set, and the
# files and directories get the same modes whatever the user's umask.
MULTIARCH ?= $(shell dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || $(CC) -print-multiarch)
package:
	umask 022 && cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	      -DCMAKE_INSTALL_LIBDIR=lib/$(MULTIARCH) -DDAYCOUNT_TESTS=OFF -DDAYCOUNT_EXAMPLES=OFF \
	      "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$(CURDIR)=."
	umask 022 && cmake --build build/package -j $(JOBS)
	rm -f build/package/*.deb
	cd build/package && umask 022 && \
	    SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null)} && \
	    export SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(date +%s)} && cpack -G DEB

# Builds daycount and the benchmarks in build/bench, runs kit_bench (the kit
# and the tty renderer beside ncurses), then bench/run_cost.sh (whole-run
# instruction counts beside /bin/true, date and dialog; terminal bytes of the
# result screen and of a one-row scroll beside dialog's), then
# bench/echo_search.py (the echo search and --echoes in 200,000-entry
# directories beside find -iname: time and peak memory).
bench:
	cmake -S . -B build/bench -DDAYCOUNT_BENCH=ON -DDAYCOUNT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench -j $(JOBS) --target daycount kit_bench
	./build/bench/bench/kit_bench
	bench/run_cost.sh build/bench/daycount
	python3 bench/echo_search.py build/bench/daycount

# Builds the libFuzzer targets (clang) in build/fuzz and runs each for
# FUZZ_SECONDS (default 60); findings go to build/fuzz/findings/ and fail.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh

# The DOS programs, a project of their own (platform/dos) made with the
# host's g++ for a 386 in real mode: build/dos/HELLO.EXE and the test
# runner build/dos/RUNNER.COM.
dos:
	cmake -S platform/dos -B build/dos -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build build/dos -j $(JOBS)

clean:
	rm -rf build

