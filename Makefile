# The two set-up commands: `make play` and `make test`. `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
.PHONY: all deps build play test test-quick bench clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash tools/play.sh build/release

test: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target platform_tests game_tests cli_tests
	ctest --preset asan -j $(JOBS)

# The unit tests alone, on the dev build: a minute's check while working.
test-quick: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)
	ctest --preset quick -j $(JOBS)

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@bash tools/bench.sh build/bench

clean:
	rm -rf build
