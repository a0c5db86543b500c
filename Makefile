# Front end for the CMake build. Every target first makes sure the Debian
# packages it needs are installed (scripts/bootstrap): `build` and `play` only
# the compiler and the libraries of the programs, the others the test tools too.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Each run also writes a JUnit report in its build directory, which
# scripts/check-skips reads: a test skipped where it should have run fails.
CTEST = ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml
CHECK_SKIPS = bash scripts/check-skips
PROGRAMS = jukebox notedesk tunemine melotar
PREFIX ?= /usr/local
DESTDIR ?=

# Recipes pipe the build through a filter, so a failing build must fail the pipe.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory

# Keeps the compiler's warnings and errors and drops make's progress lines,
# coloured too (CMake colours them when this make runs in a terminal).
QUIET = grep -v -E '^\[ *[0-9]+%\] (.\[[0-9;]*m)*(Building|Linking|Built target)|^(.\[[0-9;]*m)*(Scanning|Consolidate) |^gmake|^make\[' || true

# A user's build keeps warnings as warnings; make test and CI make them errors.
CONFIGURE_PROGRAMS = cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMELOTAR_TESTS=OFF -DMELOTAR_BENCH=OFF -DMELOTAR_FUZZ=OFF -DMELOTAR_WERROR=OFF
# The three trees of make test are CMakePresets.json's: release (build/),
# sanitize (build-asan/) and tsan (build-tsan/); cmake --preset NAME makes one
# by hand as make test does.
CONFIGURE_ALL = cmake --preset release

.PHONY: all bootstrap bootstrap-build bootstrap-deb bootstrap-web web build build-all test test-clang lint format-check format play install deb fuzz bench clean

all: build

bootstrap-build:
	@bash scripts/bootstrap build

bootstrap-deb:
	@bash scripts/bootstrap deb

bootstrap-web:
	@bash scripts/bootstrap web

bootstrap:
	@bash scripts/bootstrap test

# The four programs alone, in build/bin/: no tests, benchmarks or fuzz targets.
build: bootstrap-build
	@echo "Configuring build/ (Release, programs only)"
	@$(CONFIGURE_PROGRAMS) >/dev/null
	@echo "Building $(PROGRAMS)"
	@cmake --build build -j $(JOBS) --target $(PROGRAMS) 2>&1 | { $(QUIET); }

# The web page in build/web/: the engines compiled by emscripten (in
# build/web-build, apart from the native tree), the page's files beside them.
# emcc finds its JavaScript modules through NODE_PATH where node is not
# Debian's own, so Debian's module folder goes first in it.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
web: bootstrap-web
	@echo "Building the web page in build/web/"
	@$(WEB_ENV) emcmake cmake -S web -B build/web-build -DCMAKE_BUILD_TYPE=Release 2>&1 >/dev/null | { grep -v "^configure: " || true; }
	@$(WEB_ENV) cmake --build build/web-build -j $(JOBS) 2>&1 | { $(QUIET); }

# The programs with every test and benchmark.
build-all: bootstrap
	$(CONFIGURE_ALL) >/dev/null
	cmake --build build -j $(JOBS)

# The sanitizer trees are built with Clang, the second compiler of CI beside
# GCC's full run (warnings are errors in both), at -O1 as the sanitizers
# advise, so the tests run several times faster than at -O0, and with line
# tables only, which is what their reports print. A tree configured with
# another compiler is made afresh. The ASan tree also holds the fuzz targets,
# so their smoke run compiles no library again. The presets sanitize and tsan
# say so.
CLANG_TREE = grep -qs 'CMAKE_CXX_COMPILER:[A-Z]*=.*clang' $(1)/CMakeCache.txt || rm -rf $(1)

# Release build with every test (unit and end-to-end), then the unit tests
# again under AddressSanitizer+UBSan and the threaded ones under ThreadSanitizer.
test: build-all web
	$(call CLANG_TREE,build-asan)
	cmake --preset sanitize >/dev/null
	cmake --build build-asan -j $(JOBS) --target unit_tests 2>&1 | { $(QUIET); }
	$(call CLANG_TREE,build-tsan)
	cmake --preset tsan >/dev/null
	cmake --build build-tsan -j $(JOBS) --target thread_tests 2>&1 | { $(QUIET); }
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -L unit
	$(CHECK_SKIPS) build-asan/ctest-junit.xml
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L threads
	$(CHECK_SKIPS) build-tsan/ctest-junit.xml
	@if [ -x scripts/fuzz-smoke ]; then FUZZ_TREE=build-asan bash scripts/fuzz-smoke; fi
	cd build && $(CTEST)
	$(CHECK_SKIPS) build/ctest-junit.xml

# The unit tests built with Clang at Release (warnings as errors) in
# build-clang. make test covers Clang in its sanitizer trees; this is the
# quick way to see Clang's view of a change.
test-clang: bootstrap
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DMELOTAR_BENCH=OFF -DMELOTAR_WERROR=ON >/dev/null
	cmake --build build-clang -j $(JOBS) --target unit_tests 2>&1 | { $(QUIET); }
	cd build-clang && $(CTEST) -L unit
	$(CHECK_SKIPS) build-clang/ctest-junit.xml

# clang-tidy over src/ with .clang-tidy; any finding fails.
lint: bootstrap
	$(CONFIGURE_ALL) >/dev/null
	run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p build -j $(JOBS) "$(CURDIR)/src/" 2>&1 | grep -v -E '^(clang-tidy|[0-9]+ warnings? generated|Suppressed|Use -header-filter|Running clang-tidy)' ; exit $${PIPESTATUS[0]}

# clang-format over src/, tests/, bench/ and fuzz/: any file that is not as
# .clang-format writes it fails; make format rewrites them.
format-check: bootstrap
	@bash scripts/format-check

format: bootstrap
	@bash scripts/format-check --fix

play: build
	@echo "Playing samples/ in jukebox (Enter plays a file, Esc ends)"
	@cd samples && ../build/bin/jukebox

# The programs, their manual pages, the samples and melotar's bash completion
# under $(DESTDIR)$(PREFIX): make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	@echo "Installing into $(DESTDIR)$(PREFIX)"
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" | { grep -v '^-- Up-to-date' || true; }

# A Debian package of the same files under /usr, in build/packages/.
deb: bootstrap-deb build
	@echo "Packaging build/packages/"
	@cd build && cpack -G DEB | { grep -E 'generated|Error|error' || true; }

fuzz: bootstrap
	bash scripts/fuzz $(FUZZ_SECONDS)

bench: build-all web
	bash bench/run

clean:
	rm -rf build build-asan build-tsan build-fuzz build-clang
