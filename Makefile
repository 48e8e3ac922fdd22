# Thin wrappers over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: all build run test pictures asan fuzz arm64 windows windows-test dos dos-test bench release package deps clean

all: build

build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The program alone (not the tests, the DOS program or the docs), started in
# a scratch folder of the build, so that a save leaves no file in the tree.
run:
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target configqx
	mkdir -p build/run
	cd build/run && ../configqx

test: deps build
	ctest --preset default

# Screenshots of xterm, GNU screen, tmux, rxvt-unicode and st under Xvfb.
pictures: build
	python3 tests/e2e_pictures/test_pictures.py

asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run-all $(or $(FUZZ_SECONDS),30)

arm64:
	cmake --preset arm64
	cmake --build --preset arm64 -j $(JOBS)
	ctest --preset arm64

release:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	python3 bench/run.py

# The Debian package carries CONFIGQX.EXE: its tools come first.
package:
	@scripts/install-deps dos
	$(MAKE) release
	cd build-release && cpack -G DEB

# The Windows .exe and its ZIP (build-windows/), with MinGW-w64.
windows:
	@scripts/install-deps windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cd build-windows && cpack -G ZIP

# The same, and its tests under Wine.
windows-test:
	JOBS=$(JOBS) scripts/test-windows


# CONFIGQX.EXE for DOS (build-dos/), with g++ -m16 and nasm.
dos:
	@scripts/install-deps dos
	cmake --preset dos
	cmake --build --preset dos -j $(JOBS)

# The same, and its end-to-end cases (tests/e2e_dos) in DOSBox.
dos-test: dos
	JOBS=$(JOBS) scripts/test-dos

deps:
	@scripts/install-deps

clean:
	rm -rf build build-release build-asan build-fuzz build-arm64 build-windows build-dos build-dos-test
