# Set-up, build, run and test on a Debian machine.
PACKAGES := g++ cmake make pkg-config libplplot-dev plplot-driver-xwin \
            googletest libgtest-dev libgmock-dev xvfb xdotool x11-utils libx11-dev \
            python3 python3-scipy ghostscript clang libclang-rt-14-dev strace
BUILD := build
ASAN_BUILD := build-asan
FUZZ_SECONDS := 60
FUZZ_TEST_SECONDS := 5
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build asan run test fuzz bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j$$(nproc)

# clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
asan: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRINGEX_SANITIZE=ON -DRINGEX_FUZZ=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$$(nproc)

# The binary alone: the tests are built by make build and make test.
run: configure
	cmake --build $(BUILD) -j$$(nproc) --target ringex
	./$(BUILD)/ringex

test: build asan
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)
	@tests/skipped.sh $(BUILD)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$$(nproc)
	@tests/skipped.sh $(ASAN_BUILD)
	fuzz/run.sh $(ASAN_BUILD) $(FUZZ_TEST_SECONDS)

fuzz: asan
	fuzz/run.sh $(ASAN_BUILD) $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD) --target ringex_bench
	/usr/bin/python3 bench/bench.py $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
