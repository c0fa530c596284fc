# The README's two commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCRATCH ?= $(CURDIR)/build/scratch
ARGS ?=
PREFIX ?= /usr/local

.PHONY: all run test test-release test-asan debug bench fuzz demo package install clean

all: build/release/daycount

build/release/CMakeCache.txt:
	cmake --preset release

build/release/daycount: build/release/CMakeCache.txt FORCE
	cmake --build build/release -j $(JOBS)

# Runs daycount in this terminal; GTPATH points at a scratch directory unless set.
run: build/release/daycount
	@mkdir -p $(SCRATCH)
	@GTPATH="$${GTPATH:-$(SCRATCH)}" ./build/release/daycount $(ARGS)

test: test-release test-asan

test-release: build/release/daycount
	ctest --test-dir build/release --output-on-failure -j $(JOBS)

build/asan/CMakeCache.txt:
	cmake --preset asan

test-asan: build/asan/CMakeCache.txt
	cmake --build build/asan -j $(JOBS)
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)

debug:
	cmake --preset debug && cmake --build build/debug -j $(JOBS)

# Shows each operation of the text-window kit in turn in this terminal.
demo: build/release/CMakeCache.txt
	cmake --build build/release --target kit_demo && ./build/release/examples/kit_demo

# Installs the release build: bin/daycount and share/man/man1/daycount.1.
install: build/release/daycount
	cmake --install build/release --prefix $(PREFIX)

# A Debian package: build/release/daycount_<version>_<arch>.deb.
package: build/release/daycount
	cd build/release && cpack -G DEB

# Builds daycount and the benchmarks in build/bench, runs kit_bench (the kit
# and the tty renderer beside ncurses), then bench/run_cost.sh (whole-run
# instruction counts beside /bin/true, date and dialog; terminal bytes), then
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

clean:
	rm -rf build

FORCE:
