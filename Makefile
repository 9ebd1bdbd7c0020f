# The two set-up commands: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Damaged-file sweeps also run under AddressSanitizer: a read outside a view must fail loudly;
# so do the set reader's and the set search's tests, whose views into volumes must outlive
# closing them.
ASAN_TESTS ?= Damaged|SetReader|SetSearch
ASAN_TARGETS ?= test_bookfiles test_reading test_search test_vellumark test_BookReading

# Fuzzing: every libFuzzer target for FUZZ_SECONDS each, FUZZ_PARALLEL at a time.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 3

.PHONY: run test test-asan deps configure build package clean fuzz

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The sanitizer pass runs first so that the whole suite's summary closes the output.
test: build
	@$(MAKE) --no-print-directory test-asan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVM_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(ASAN_TARGETS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -R '$(ASAN_TESTS)'

# The Debian package: $(BUILD)/package/vellumark_VERSION_ARCH.deb.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls package/*.deb

run: build
	@bash scripts/run.sh $(BUILD)

fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
