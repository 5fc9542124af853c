# Front door: every target sets the machine up first (scripts/bootstrap does nothing when all is there).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja

.PHONY: build play test test-web bench asan bootstrap clean soak fuzz fuzz-build fuzz-short web play-web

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

# The unit tests and scenarios, once in the normal build and once under ASan + UBSan; then the
# fuzzers' short run (see fuzz-short) and the browser build's tests.
test: build asan fuzz-build
	@echo "== tests (RelWithDebInfo)"
	@cd build && ctest -j $(JOBS) --output-on-failure --timeout 300
	@echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(JOBS) --output-on-failure --timeout 600
	@$(MAKE) --no-print-directory fuzz-short
	@$(MAKE) --no-print-directory test-web

# The browser build's tests: the core and store unit tests built with emscripten and run under
# node, then the page in headless Chromium (touch, saves, scenarios, the autopilot); pictures in
# build/tests/web/.
test-web: web
	@JOBS=$(JOBS) scripts/test-web

# The long variants of the reliability tests, under ASan + LSan + UBSan: 500 levels of the
# autopilot in one run, 1,000 kills of a game writing its settings every frame.
SOAK_LEVELS ?= 500
SOAK_KILLS ?= 1000
soak: asan
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 SB_SOAK_LEVELS=$(SOAK_LEVELS) SB_CRASH_KILLS=$(SOAK_KILLS) \
	  ctest --output-on-failure --timeout 7200 -R 'LongPlay|CrashDurability'

# libFuzzer on the scene loader, the scenario parser, the remote configuration and the journals
# of level runs, in a clang build of its own (build-fuzz: only the fuzz targets and what they link, through ccache).
# `make fuzz` is the long run, FUZZ_SECONDS each; new finds go to build-fuzz/corpus,
# tests/fuzz/corpus seeds. `make test` ends with the short run: each target on its corpus, then
# a fixed number of new inputs made from it (a fixed seed, so a run can be repeated), so that a
# fuzz build that breaks or a crash that comes back fails the tests in a few seconds.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = scene scenario remote_config journal
FUZZ_RUNS_scene ?= 500
FUZZ_RUNS_scenario ?= 5000
FUZZ_RUNS_remote_config ?= 5000
FUZZ_RUNS_journal ?= 5000
# The live files each target is seeded with besides tests/fuzz/corpus/TARGET (libFuzzer reads
# folders: build-fuzz/seeds/TARGET links to them, remade each run).
FUZZ_LIVE_scene = assets/scenes/*.json
FUZZ_LIVE_scenario = tests/scenarios/*.scn
FUZZ_LIVE_remote_config =
FUZZ_SEEDS = live=$$(case $$t in scene) echo '$(FUZZ_LIVE_scene)';; \
	    scenario) echo '$(FUZZ_LIVE_scenario)';; *) echo '$(FUZZ_LIVE_remote_config)';; esac); \
	  rm -rf build-fuzz/seeds/$$t; mkdir -p build-fuzz/seeds/$$t; \
	  for f in $$live; do ln -s $(CURDIR)/$$f build-fuzz/seeds/$$t/; done
FUZZ_ENV = ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
build-fuzz/build.ninja: CMakeLists.txt
	@cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_BENCH=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSB_FUZZ=ON \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null

fuzz-build: bootstrap build-fuzz/build.ninja
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz $$t ($(FUZZ_SECONDS) s)"; mkdir -p build-fuzz/corpus/$$t build-fuzz/finds; \
	  $(FUZZ_SEEDS); \
	  $(FUZZ_ENV) build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -rss_limit_mb=4096 -artifact_prefix=build-fuzz/finds/$$t- build-fuzz/corpus/$$t \
	    tests/fuzz/corpus/$$t build-fuzz/seeds/$$t 2>build-fuzz/fuzz-$$t.log || { tail -40 build-fuzz/fuzz-$$t.log; exit 1; }; \
	  tail -1 build-fuzz/fuzz-$$t.log; done

# New inputs of the short run go to a scratch folder emptied each time, not into the corpus.
fuzz-short: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  runs=$$(case $$t in scene) echo $(FUZZ_RUNS_scene);; scenario) echo $(FUZZ_RUNS_scenario);; \
	    *) echo $(FUZZ_RUNS_remote_config);; esac); \
	  echo "== fuzz $$t ($$runs runs)"; rm -rf build-fuzz/short/$$t; mkdir -p build-fuzz/short/$$t build-fuzz/finds; \
	  $(FUZZ_SEEDS); \
	  $(FUZZ_ENV) build-fuzz/tests/fuzz/fuzz_$$t -runs=$$runs -seed=1 -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=build-fuzz/finds/$$t- build-fuzz/short/$$t tests/fuzz/corpus/$$t \
	    build-fuzz/seeds/$$t \
	    2>build-fuzz/short-$$t.log || { tail -40 build-fuzz/short-$$t.log; exit 1; }; \
	  grep '^Done' build-fuzz/short-$$t.log; done

# The browser build: build/web/ is the whole game for any static web host. scripts/bootstrap-web
# sets the machine up and builds the libraries once (they are cached outside the clone).
web:
	@prefix=$$(scripts/bootstrap-web) && \
	  export EM_CONFIG=$$prefix/emscripten.config NODE_PATH=/usr/share/nodejs && \
	  { grep -qx "SB_WEB_PREFIX:PATH=$$prefix" build-web/CMakeCache.txt 2>/dev/null || \
	    emcmake cmake -S . -B build-web $(CMAKE_FLAGS) \
	      -DCMAKE_BUILD_TYPE=Release -DSB_WEB=ON -DSB_WEB_PREFIX=$$prefix >/dev/null; } && \
	  cmake --build build-web -j $(JOBS)

# Serves build/web on this machine and prints the address to open.
play-web: web
	@node scripts/serve-web.mjs build/web $(or $(PORT),8080)

bench: build web
	@scripts/run-bench build

clean:
	rm -rf build build-asan build-fuzz build-web build-web-unit
