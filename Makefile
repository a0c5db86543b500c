# Front end for the CMake build. Every target first makes sure the Debian
# packages it needs are installed (scripts/bootstrap).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all bootstrap build test test-release test-asan test-tsan play fuzz bench clean

all: build

bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

# Release build with every test (unit and end-to-end), then the unit tests
# again under AddressSanitizer+UBSan and the threaded ones under ThreadSanitizer.
test: build
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMELOTAR_SANITIZE=ON -DMELOTAR_BENCH=OFF >/dev/null
	cmake --build build-asan -j $(JOBS) --target unit_tests
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DMELOTAR_TSAN=ON -DMELOTAR_BENCH=OFF >/dev/null
	cmake --build build-tsan -j $(JOBS) --target thread_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -L unit
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L threads
	@if [ -x scripts/fuzz-smoke ]; then bash scripts/fuzz-smoke; fi
	cd build && $(CTEST)

play: build
	cd samples && ../build/bin/jukebox

fuzz: bootstrap
	bash scripts/fuzz $(FUZZ_SECONDS)

bench: build
	bash bench/run

clean:
	rm -rf build build-asan build-tsan build-fuzz
