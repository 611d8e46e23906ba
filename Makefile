# The two everyday commands: `make run` and `make test`. Both install what is missing first.
PRESET ?= dev
BUILD := build/$(PRESET)

.PHONY: all deps configure build run test asan tsan fuzz bench bench-store clean

all: build

deps:
	@bash scripts/deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	@$(BUILD)/cli/tokiro $(ARGS)

test: build
	@ctest --preset $(PRESET)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The threaded suites (scanner, model, store, command line) under ThreadSanitizer; a report fails.
tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan

bench: deps
	@bash bench/scan.sh

# The record readers under libFuzzer, FUZZ_SECONDS (default 60) per target; not part of `test`.
fuzz: deps
	@bash fuzz/run

# The record store on a generated tree of a million nodes.
bench-store: build
	@$(BUILD)/bench/store_bench

clean:
	@rm -rf build
