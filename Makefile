# make run   : install missing packages, build the release preset, start the game
# make test  : install missing packages, build, run every test through ctest
JOBS ?= $(shell nproc)
SLICEWAY_ARGS ?=

.PHONY: run test build deps bench clean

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

bench: build
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	@rm -rf build
