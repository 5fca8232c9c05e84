# Two entry points: `make run` and `make test`. Each installs whatever is
# missing on a Debian 12 machine, configures, builds and then starts the
# standalone application or runs every test. `make install` builds and copies
# the plug-in bundles into the user's own folders (no root needed).
# `make validate` runs the third-party validators and an LV2 host on the
# built plug-in (.ci/validate).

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
	libgtest-dev libgmock-dev googletest libbenchmark-dev libebur128-dev \
	xvfb xauth \
	lv2-dev sordi lilv-utils jalv jackd2

STANDALONE := $(BUILD_DIR)/plugin/karvelin_plugin_artefacts/$(BUILD_TYPE)/Standalone/VORL GRAVELOOM

.PHONY: run test install validate sanitize tsan build configure deps fonts bench clean

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display: the standalone application needs a desktop. Built at: $(STANDALONE)"; \
	else \
		"$(STANDALONE)"; \
	fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The VST3 bundle into ~/.vst3 and the LV2 bundle into ~/.lv2, through the
# install rules of plugin/CMakeLists.txt with the home folder as prefix.
install: build
	cmake --install $(BUILD_DIR) --prefix "$(HOME)"

# pluginval (two passes, VST3 and LV2), the VST3 SDK's validator,
# lv2_validate, the LV2 scale points, jalv playing notes and the standalone
# application's signals, on the plug-in this build made. The two prebuilt
# validators are looked for in KARVELIN_VALIDATORS, else beside the repository.
validate: build
	KARVELIN_CONFIG=$(BUILD_TYPE) .ci/validate $(BUILD_DIR)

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

# The tests that run threads again under ThreadSanitizer, in a build of its
# own (the engines and tests, JUCE included, so its atomics are seen). A test
# that runs threads carries "Thread" in its name, which is how it is picked.
TSAN_DIR   ?= build-tsan
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
TSAN_TESTS ?= *Thread*

tsan: deps
	@if [ ! -f $(TSAN_DIR)/build.ninja ]; then \
		cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DKARVELIN_BUILD_PLUGIN=OFF -DKARVELIN_BUILD_BENCHMARKS=OFF \
			-DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
			-DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)"; \
	fi
	cmake --build $(TSAN_DIR) -j $(JOBS)
	@for t in $(TSAN_DIR)/tests/*_tests; do \
		echo "$$t --gtest_filter='$(TSAN_TESTS)'"; \
		TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$$t" --gtest_filter='$(TSAN_TESTS)' || exit 1; \
	done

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
		echo "jackd2 jackd/tweak_rt_limits boolean false" | $(SUDO) debconf-set-selections; \
		$(SUDO) apt-get update && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

# The two typefaces the look-and-feel embeds, from npm at pinned versions
# into ui/kit/fonts/ (checked by SHA-256; nothing happens when they are
# there). Configuring also fetches them when missing.
fonts: deps
	cmake -P cmake/FetchFonts.cmake

clean:
	rm -rf $(BUILD_DIR)
