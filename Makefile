# Two entry points: `make run` and `make test`. Each installs whatever is
# missing on a Debian 12 machine, configures, builds and then starts the
# standalone application or runs every test. `make install` builds and copies
# the plug-in bundles into the user's own folders (no root needed).
# `make validate` runs the third-party validators and an LV2 host on the
# built plug-in (.ci/validate).
#
# UI=OFF builds without the user interface kit (and so needs no typefaces);
# WERROR=ON makes every warning in our own code an error (the CI does).
# A build folder made with other settings is configured again.

BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
UI         ?= ON
WERROR     ?= OFF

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

# What the CI's own stages need besides: the formatter, and clang with
# libFuzzer for the fuzz build.
CI_PACKAGES := clang clang-format libclang-rt-dev

STANDALONE := $(BUILD_DIR)/plugin/karvelin_plugin_artefacts/$(BUILD_TYPE)/Standalone/VORL GRAVELOOM

# configure_dir DIR SETTINGS [MORE]: configures DIR with SETTINGS (each
# -DNAME=VALUE, no spaces) and MORE unless its cache holds every one of
# SETTINGS already, so a changed build type or option configures again while
# a second run costs a few greps.
configure_dir = \
	need=; [ -f $(1)/build.ninja ] || need=1; \
	for arg in $(2); do \
		name=$$(echo "$$arg" | cut -c3- | cut -d= -f1); want=$$(echo "$$arg" | cut -d= -f2-); \
		have=$$(sed -n "s/^$$name\(:[A-Z]*\)\{0,1\}=//p" $(1)/CMakeCache.txt 2>/dev/null); \
		[ "$$have" = "$$want" ] || need=1; \
	done; \
	if [ -n "$$need" ]; then cmake -S . -B $(1) -G Ninja $(2) $(3); fi

CONFIG_ARGS := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKARVELIN_BUILD_UI=$(UI) -DKARVELIN_WERROR=$(WERROR)

.PHONY: run test install validate sanitize tsan fuzz format format-check build configure deps ci-deps \
	fonts bench clean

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
	@$(call configure_dir,$(SANITIZE_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVELIN_BUILD_UI=$(UI) \
		-DKARVELIN_BUILD_PLUGIN=OFF -DKARVELIN_BUILD_BENCHMARKS=OFF -DKARVELIN_WERROR=$(WERROR), \
		-DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)")
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The tests that run threads again under ThreadSanitizer, in a build of its
# own (the engines and tests, JUCE included, so its atomics are seen). CTest
# labels those tests "threads" (tests/CMakeLists.txt), which is how they are
# picked.
TSAN_DIR   ?= build-tsan
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer

tsan: deps fonts
	@$(call configure_dir,$(TSAN_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVELIN_BUILD_UI=$(UI) \
		-DKARVELIN_BUILD_PLUGIN=OFF -DKARVELIN_BUILD_BENCHMARKS=OFF -DKARVELIN_WERROR=$(WERROR), \
		-DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)")
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) -L threads --no-tests=error

# Each libFuzzer target for FUZZ_SECONDS on its corpus, in a clang build of
# its own with JUCE under AddressSanitizer and UndefinedBehaviorSanitizer
# (tests/fuzz/CMakeLists.txt). New inputs stay in the build folder; the
# corpus in git is only read.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 30

fuzz: ci-deps fonts
	@$(call configure_dir,$(FUZZ_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVELIN_BUILD_UI=$(UI) \
		-DKARVELIN_FUZZ=ON -DKARVELIN_BUILD_PLUGIN=OFF -DKARVELIN_BUILD_BENCHMARKS=OFF \
		-DKARVELIN_WERROR=$(WERROR),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) .ci/fuzz $(FUZZ_DIR)

# The formatting of every C++ file in git against .clang-format
# (format-check fails on any difference; format rewrites the files).
format-check: ci-deps
	.ci/format-check

format: ci-deps
	.ci/format-check --fix

bench: build
	$(BUILD_DIR)/bench/karvelin_bench

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps fonts
	@$(call configure_dir,$(BUILD_DIR),$(CONFIG_ARGS))

# Installs only the packages that are missing, so a second run costs a
# single dpkg query. npm (for the typefaces) counts as present whoever
# installed it.
install_missing = \
	missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	done); \
	$(2) \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		echo "jackd2 jackd/tweak_rt_limits boolean false" | $(SUDO) debconf-set-selections; \
		$(SUDO) apt-get update && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

deps:
	@$(call install_missing,$(APT_PACKAGES),command -v npm >/dev/null 2>&1 || missing="$$missing npm";)

ci-deps: deps
	@$(call install_missing,$(CI_PACKAGES),)

# The two typefaces the look-and-feel embeds, from npm at pinned versions
# into ui/kit/fonts/ (checked by SHA-256; nothing happens when they are
# there). Configuring also fetches them when missing. Not needed with UI=OFF.
fonts: deps
ifneq ($(UI),OFF)
	cmake -P cmake/FetchFonts.cmake
endif

clean:
	rm -rf $(BUILD_DIR)
