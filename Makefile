# Two entry points: `make run` and `make test`. Each installs whatever is
# missing on a Debian 12 machine, configures, builds and then starts the
# standalone application or runs every test.

BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := \
	cmake ninja-build ccache g++ pkg-config git \
	juce-modules-source \
	libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev \
	libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev \
	libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libgl-dev \
	libgtest-dev libgmock-dev googletest libbenchmark-dev \
	xvfb xauth

STANDALONE := $(BUILD_DIR)/plugin/Karvelin_artefacts/$(BUILD_TYPE)/Standalone/VORL GRAVELOOM

.PHONY: run test sanitize build configure deps fonts bench clean

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display: the standalone application needs a desktop. Built at: $(STANDALONE)"; \
	else \
		"$(STANDALONE)"; \
	fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build of its own (the engines and tests only; no plug-in, no benchmarks).
SANITIZE_DIR   ?= build-asan
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

sanitize: deps fonts
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
		cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DKARVELIN_BUILD_PLUGIN=OFF -DKARVELIN_BUILD_BENCHMARKS=OFF \
			-DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
			-DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"; \
	fi
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/karvelin_bench

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps fonts
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

# Installs only the packages that are missing, so a second run costs a
# single dpkg query. npm (for the typefaces) counts as present whoever
# installed it.
deps:
	@missing=$$(for p in $(APT_PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	done); \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

# The two typefaces the look-and-feel embeds, from npm at pinned versions
# into ui/kit/fonts/ (checked by SHA-256; nothing happens when they are
# there). Configuring also fetches them when missing.
fonts: deps
	cmake -P cmake/FetchFonts.cmake

clean:
	rm -rf $(BUILD_DIR)
