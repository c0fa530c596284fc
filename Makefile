# The README's two commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCRATCH ?= $(CURDIR)/build/scratch
ARGS ?=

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

clean:
	rm -rf build

FORCE:
