# make run   : install missing packages, build the release preset, start the game
# make test  : install missing packages, build, run every test through ctest
# make test-asan / test-tsan : the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer, or
#              ThreadSanitizer, in build/asan or build/tsan (suppressions: tests/sanitizers/). The asan
#              build leaves out the benchmarks (the release build compiles them) and keeps line tables only
#              (-g1: a report still names function, file and line), which saves an eighth of its compile time
# make check-format : every tracked source as clang-format leaves it
JOBS ?= $(shell nproc)
SLICEWAY_ARGS ?=

.PHONY: run test build deps bench clean test-asan test-tsan check-format

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset)."; \
	  echo "Play offscreen and keep a picture:  build/release/sliceway --offscreen --frames 600 --screenshot shot.png"; \
	  echo "Or run without any GPU:             build/release/sliceway --headless --frames 600"; \
	  exit 0; \
	fi
	@build/release/sliceway $(SLICEWAY_ARGS)

test: build
	@ctest --preset release -j $(JOBS) --timeout 600

test-asan test-tsan: test-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)
	@ctest --preset $* -j $(JOBS) --timeout 1800

check-format: deps
	@bash scripts/check-format

bench: build
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	@rm -rf build
