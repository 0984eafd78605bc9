# The two set-up commands: `make play` and `make test`. `make bench` runs the benchmarks, `make fuzz` the
# fuzz targets (FUZZ_SECONDS each), `make soak` the long tests kept out of `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
.PHONY: all deps test-deps build play test test-quick bench fuzz soak web web-serve clean

all: build

deps:
	@bash tools/install-deps.sh

# What the tests need beside the build: the browser and its driver for the console's browser test.
test-deps:
	@bash tools/install-deps.sh test

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash tools/play.sh build/release

test: test-deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The unit tests alone, on the dev build: a minute's check while working.
test-quick: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)
	ctest --preset quick -j $(JOBS)

fuzz: deps
	@bash tools/install-deps.sh fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	bash tools/fuzz.sh build/fuzz $(FUZZ_SECONDS)

soak: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	ctest --preset soak -j $(JOBS)

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@bash tools/bench.sh build/bench

# The game as a page for the browser (docs/web.md): build/web/index.html, served on loopback by web-serve.
web: deps
	@bash tools/install-deps.sh web
	WEB_JOBS=$(JOBS) bash tools/web-build.sh build/web

web-serve: web
	node tools/web-serve.js build/web $(or $(PORT),8080)

clean:
	rm -rf build
