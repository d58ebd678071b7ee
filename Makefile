# The two commands of the README:
#   make demo   set up, build, and run the product on a demo company
#   make test   set up, build with the sanitizers, and run the whole suite
# and two more:
#   make bench  set up, build optimised, and print the benchmark figures
#   make fuzz   build the fuzz targets with clang and run each for
#               FUZZ_SECONDS seconds (not part of make test)

BUILD_TEST    := build/test
BUILD_RELEASE := build/release
JOBS          ?= $(shell nproc)
FUZZ_SECONDS  ?= 60

.PHONY: test demo bench fuzz bootstrap build-test build-release clean

bootstrap:
	@scripts/bootstrap

build-test: bootstrap
	@cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPAYRUN_SANITIZE=ON -DPAYRUN_TESTS=ON >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS)

test: build-test
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS)

build-release: bootstrap
	@cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DPAYRUN_TESTS=OFF -DPAYRUN_BENCH=ON >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)

demo: build-release
	@scripts/demo $(BUILD_RELEASE)

bench: build-release
	@scripts/bench $(BUILD_RELEASE)

fuzz: bootstrap
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

clean:
	rm -rf build
