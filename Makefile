# `make test` sets up a fresh Debian machine, builds everything and runs every test suite.
PRESETS := native asan
JOBS ?= $(shell nproc)

.PHONY: test deps build bench format clean

test: deps
	@set -e; for p in $(PRESETS); do \
	  cmake --preset $$p >/dev/null; \
	  cmake --build --preset $$p -j $(JOBS); \
	  ctest --preset $$p -j $(JOBS); \
	done

deps:
	@scripts/install-deps

build: deps
	@set -e; for p in $(PRESETS); do cmake --preset $$p >/dev/null; cmake --build --preset $$p -j $(JOBS); done

# Benchmarks: a Release build of its own, then every benchmark, then bench/RESULTS.md.
bench: deps
	@scripts/install-bench-deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOROLAN_TESTS=OFF \
	  -DHOROLAN_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@bench/run-all build/bench

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
