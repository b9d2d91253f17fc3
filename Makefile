# `make test` sets up a fresh Debian machine, builds everything and runs every test suite.
PRESETS := native asan clang
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test deps build install deb bench fuzz format clean

# The example clock live, in a window where a display answers and else in this terminal (q
# quits); the first thing to try. It needs a compiler, CMake, terminfo and the desktop's
# libraries: the designer is built alone, without the tests and their tools.
run:
	@scripts/install-deps run
	@cmake --preset run >/dev/null
	@cmake --build --preset run -j $(JOBS)
	@build/run/host/designer run examples/clock.dfm

# Installs into $(PREFIX) (under $(DESTDIR) when given) from the tree make run builds, all of
# it built first: the designer, the libraries and headers, the CMake package, horolan.pc, the
# manual page and the completion.
install:
	@scripts/install-deps run
	@cmake --preset run >/dev/null
	@cmake --build build/run -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install build/run --prefix "$(PREFIX)"

# The Debian package build/deb/horolan_VERSION_ARCH.deb, from the same tree.
deb:
	@scripts/install-deps deb
	@cmake --preset run >/dev/null
	@cmake --build build/run -j $(JOBS)
	@cpack --config build/run/CPackConfig.cmake -B build/deb

test: deps
	@set -e; for p in $(PRESETS); do \
	  cmake --preset $$p >/dev/null; \
	  cmake --build --preset $$p -j $(JOBS); \
	  ctest --preset $$p -j $(JOBS); \
	done
	@JOBS=$(JOBS) tests/fuzz/run.sh
	@JOBS=$(JOBS) tests/fuzz/package/run.sh
	@JOBS=$(JOBS) scripts/test-win32

# The form reader and the package readers under libFuzzer, each for a bounded time
# (FUZZ_SECONDS: 20 by default for the form reader, 15 for each package reader).
fuzz: deps
	@JOBS=$(JOBS) tests/fuzz/run.sh
	@JOBS=$(JOBS) tests/fuzz/package/run.sh

deps:
	@scripts/install-deps

build: deps
	@set -e; for p in $(PRESETS); do cmake --preset $$p >/dev/null; cmake --build --preset $$p -j $(JOBS); done

# Benchmarks: a Release build of its own, then every benchmark, then bench/RESULTS.md and
# bench/IDLE.md.
bench: deps
	@scripts/install-bench-deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOROLAN_TESTS=OFF \
	  -DHOROLAN_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@bench/run-all build/bench

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
