# Front door: every target sets the machine up first (scripts/bootstrap does nothing when all is there).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja

.PHONY: build play test bench asan bootstrap clean

bootstrap:
	@scripts/bootstrap

build/build.ninja: CMakeLists.txt
	@cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build-asan/build.ninja: CMakeLists.txt
	@cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DSB_SANITIZE=ON -DSB_BENCH=OFF >/dev/null

build: bootstrap build/build.ninja
	@cmake --build build -j $(JOBS)

play: build
	@build/switchback

asan: bootstrap build-asan/build.ninja
	@cmake --build build-asan -j $(JOBS)

# The unit tests and scenarios, once in the normal build and once under ASan + UBSan.
test: build asan
	@echo "== tests (RelWithDebInfo)"
	@cd build && ctest -j $(JOBS) --output-on-failure --timeout 300
	@echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	@scripts/run-bench build

clean:
	rm -rf build build-asan
