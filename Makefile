# The two everyday commands: `make run` and `make test`. Both install what is missing first:
# each target names the set of scripts/deps it needs, which its prerequisites inherit.
PRESET ?= dev
BUILD := build/$(PRESET)
DEPS ?= run

.PHONY: all deps configure build run test deb asan tsan fuzz format-check qmllint bench bench-store clean

all: build

deps:
	@bash scripts/deps $(DEPS)

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	@$(BUILD)/cli/tokiro $(ARGS)

test: DEPS = test
test: build
	@ctest --preset $(PRESET)

# The Debian packages (tokiro-cli and tokiro) of a hardened release build in build/deb, then
# lintian on both, warnings failing too.
deb: DEPS = deb
deb: deps
	@cmake --preset deb >/dev/null
	@cmake --build --preset deb
	@lintian --fail-on error,warning build/deb/tokiro-cli_*.deb build/deb/tokiro_*.deb

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The threaded suites (scanner, model, store, command line, exchange) under ThreadSanitizer; a report fails.
tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan

# Every tracked C++ file as clang-format would write it: reports each difference, changes nothing.
format-check: DEPS = test
format-check: deps
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The window's QML through the build's generated lint target; what Qt 6.4 itself causes is left aside.
qmllint: build
	@python3 .ci/qmllint $(BUILD)

# COLD=1 drops the page cache before every timed run (as root).
bench: DEPS = test
bench: deps
	@COLD=$(COLD) bash bench/scan.sh

# The record readers under libFuzzer, FUZZ_SECONDS (default 60) per target; not part of `test`.
fuzz: DEPS = test
fuzz: deps
	@bash fuzz/run

# The record store on a generated tree of a million nodes.
bench-store: build
	@$(BUILD)/bench/store_bench

clean:
	@rm -rf build
