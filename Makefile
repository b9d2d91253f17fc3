# `make test` sets up a fresh Debian machine, builds everything and runs every test suite.
PRESETS := native asan
JOBS ?= $(shell nproc)

.PHONY: run test deps build fuzz format clean

# The example clock live in this terminal (q quits); the first thing to try.
run: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)
	@build/native/host/designer run examples/clock.dfm

test: deps
	@set -e; for p in $(PRESETS); do \
	  cmake --preset $$p >/dev/null; \
	  cmake --build --preset $$p -j $(JOBS); \
	  ctest --preset $$p -j $(JOBS); \
	done
	@JOBS=$(JOBS) tests/fuzz/run.sh

# The form reader under libFuzzer for a bounded time (FUZZ_SECONDS, 20 by default).
fuzz: deps
	@JOBS=$(JOBS) tests/fuzz/run.sh

deps:
	@scripts/install-deps

build: deps
	@set -e; for p in $(PRESETS); do cmake --preset $$p >/dev/null; cmake --build --preset $$p -j $(JOBS); done

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
