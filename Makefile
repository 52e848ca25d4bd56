# Two commands on a fresh Debian 12 or 13 machine (as root); ./make.sh first installs make itself:
#   ./make.sh run    install what is needed, build, install the VST3 and LV2 bundles, start the app
#   ./make.sh test   install what is needed, build everything and run the whole test suite, then
#                    make test-arm64; ARM64_RENDER=yes adds make test-arm64-render (CI runs it), which
#                    adds dpkg's arm64 architecture to the machine
#   make bench  install what is needed and the peer EQ plug-ins, build and run the benchmark
#   make kernel-times  every filter kernel against the automatic choice at block lengths 1 to 4096
# and for reliability work:
#   make test-asan  the suite (without the plug-in bundles) under AddressSanitizer + UBSan, built
#                   with clang, plus a short run of the saved-state fuzzer
#   make test-tsan  the suite under ThreadSanitizer
#   make fuzz       the saved-state fuzzer for FUZZ_RUNS executions (default ten million)
# and for the filter bank on arm64, from this machine:
#   make test-arm64 the filter bank and its kernel tests cross-compiled for arm64 and run under
#                   qemu-user, the NEON kernel included
#   make kernel-instructions  the arm64 kernels' instructions per frame, counted under qemu-user
#   make test-arm64-render  zelto-render cross-built for arm64 against Debian's arm64 packages, run
#                   under qemu-user and compared with this machine's render of the same files; it
#                   adds the arm64 architecture to dpkg and installs those packages
# and to install system-wide:
#   make package    the Debian package zelto_<version>_<arch>.deb, checked by lintian;
#                   make package ARCH=arm64 cross-builds the arm64 one
#   make install    the same files built from source, under PREFIX (default /usr/local);
#                   make uninstall takes them away again

BUILD_DIR   ?= build
RELEASE_DIR ?= build-release
ARTEFACTS    = $(RELEASE_DIR)/Zelto_artefacts/Release
CMAKE_FLAGS ?=
# In CI (CI=true) a warning in our own sources is an error.
ifeq ($(CI),true)
CMAKE_FLAGS += -DZELTO_WARNINGS_AS_ERRORS=ON
endif
# One configure line for every build folder: $(call configure,FOLDER,FLAGS...).
configure = cmake -S . -B $(1) -G Ninja $(2) $(CMAKE_FLAGS)
RELEASE = -DCMAKE_BUILD_TYPE=Release
# The virtual screen for the GUI tests: large enough for the editor at 200 % (1720 x 1040).
XVFB_SCREEN  = 1920x1200x24

.PHONY: run install-user install uninstall package test test-arm64 test-arm64-render kernel-instructions bench kernel-times screenshot \
        test-asan test-tsan fuzz

# Each target first installs the Debian packages its purpose needs; apt runs only when one is missing.
DEPS = ./scripts/install-deps.sh

# The bundles in your own plug-in folders, for `make run`.
install-user:
	$(DEPS) build
	$(call configure,$(RELEASE_DIR),$(RELEASE) -DZELTO_BUILD_TESTS=OFF)
	cmake --build $(RELEASE_DIR) --target Zelto_VST3 Zelto_LV2 Zelto_Standalone
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf $(HOME)/.vst3/Zelto.vst3 $(HOME)/.lv2/Zelto.lv2
	cp -R $(ARTEFACTS)/VST3/Zelto.vst3 $(HOME)/.vst3/
	cp -R $(ARTEFACTS)/LV2/Zelto.lv2 $(HOME)/.lv2/
	@echo "Installed Zelto.vst3 in $(HOME)/.vst3 and Zelto.lv2 in $(HOME)/.lv2"

run: install-user
	"$(ARTEFACTS)/Standalone/Zelto"

# Everything the Debian package holds, installed from source under PREFIX (cmake/Install.cmake).
PREFIX ?= /usr/local

install:
	$(DEPS) install
	$(call configure,$(RELEASE_DIR),$(RELEASE) -DZELTO_BUILD_TESTS=OFF)
	cmake --build $(RELEASE_DIR)
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

uninstall:
	cmake --build $(RELEASE_DIR) --target uninstall

# zelto_<version>_<arch>.deb in this folder, from a clean release build, checked by lintian.
# ARCH=arm64 cross-builds it for arm64 against Debian's arm64 packages (install-deps arm64-juce).
ARCH ?=
PACKAGE_DIR ?= build-package$(if $(ARCH),-$(ARCH))
ifeq ($(ARCH),$(filter $(ARCH),$(shell dpkg --print-architecture 2>/dev/null)))
PACKAGE_DEPS  = package
PACKAGE_CROSS =
else ifeq ($(ARCH),arm64)
PACKAGE_DEPS  = arm64-juce
PACKAGE_CROSS = $(ARM64_JUCE_TOOLCHAIN)
else
PACKAGE_DEPS  = $(error make package cross-builds for ARCH=arm64 only, not $(ARCH))
endif

package:
	$(DEPS) $(PACKAGE_DEPS)
	rm -rf $(PACKAGE_DIR)
	$(call configure,$(PACKAGE_DIR),$(RELEASE) -DZELTO_BUILD_TESTS=OFF $(PACKAGE_CROSS))
	cmake --build $(PACKAGE_DIR) --target package
	lintian --fail-on error,warning --display-info --show-overrides $(PACKAGE_DIR)/zelto_*.deb
	cp $(PACKAGE_DIR)/zelto_*.deb .
	@ls zelto_*.deb

test:
	$(DEPS) test
	$(call configure,$(BUILD_DIR),$(RELEASE))
	cmake --build $(BUILD_DIR)
	xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" ctest --test-dir $(BUILD_DIR) --output-on-failure
	$(MAKE) test-arm64
ifeq ($(ARM64_RENDER),yes)
	$(MAKE) test-arm64-render
endif

# Only the filter bank (no JUCE), built by Debian's cross compiler; GoogleTest is built from its
# sources for arm64, and ctest runs every test program under qemu-aarch64.
ARM64_DIR ?= build-arm64
ARM64_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
ARM64_CONFIGURE = $(call configure,$(ARM64_DIR),$(RELEASE) $(ARM64_TOOLCHAIN) -DZELTO_DSP_ONLY=ON \
                  -DZELTO_GTEST_SOURCE_DIR=/usr/src/googletest)

test-arm64:
	$(DEPS) arm64
	$(ARM64_CONFIGURE)
	cmake --build $(ARM64_DIR)
	ctest --test-dir $(ARM64_DIR) --output-on-failure -j2

# zelto-render built for arm64 against Debian's arm64 libraries (multiarch), run under
# qemu-aarch64 on noise through presets and values, and compared with this machine's render of
# the same files: bit for bit when the two C libraries agree on the audio path's functions, else
# within 1e-6. Only zelto-render and the C library check are cross-built; the comparison runs
# from this machine's build (tests/cross).
ARM64_RENDER_DIR ?= build-arm64-render
ARM64_JUCE_TOOLCHAIN = $(ARM64_TOOLCHAIN) -DZELTO_ARM64_LIBRARIES=multiarch

test-arm64-render:
	$(DEPS) arm64-juce
	$(call configure,$(BUILD_DIR),$(RELEASE))
	cmake --build $(BUILD_DIR) --target zelto_cross_render_tests
	$(call configure,$(ARM64_RENDER_DIR),$(RELEASE) $(ARM64_JUCE_TOOLCHAIN) -DZELTO_BUILD_TESTS=OFF \
	      -DZELTO_BUILD_PLUGIN=OFF -DZELTO_NATIVE_BUILD_DIR=$(abspath $(BUILD_DIR)))
	cmake --build $(ARM64_RENDER_DIR) --target zelto-render zelto_libm_values
	ctest --test-dir $(ARM64_RENDER_DIR) --output-on-failure --verbose --no-tests=error

kernel-instructions:
	$(DEPS) arm64
	$(ARM64_CONFIGURE)
	cmake --build $(ARM64_DIR) --target zelto_kernel_block
	scripts/kernel-instructions.sh $(ARM64_DIR)/bench/kernels/zelto_kernel_block

screenshot:
	$(DEPS) screenshot
	$(call configure,$(BUILD_DIR),$(RELEASE))
	cmake --build $(BUILD_DIR) --target zelto-screenshot
	xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" $(BUILD_DIR)/tools/screenshot/zelto-screenshot docs/zelto-editor.png

ASAN_DIR  ?= build-asan
TSAN_DIR  ?= build-tsan
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 10000000
SANITIZER_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
                  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DZELTO_BUILD_PLUGIN=OFF

ASAN_CONFIGURE = CC=clang CXX=clang++ $(call configure,$(ASAN_DIR),$(SANITIZER_FLAGS) -DZELTO_SANITIZER=address -DZELTO_FUZZ=ON)

test-asan:
	$(DEPS) asan
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_DIR)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" ctest --test-dir $(ASAN_DIR) --output-on-failure
	rm -rf $(ASAN_DIR)/fuzz-corpus && $(ASAN_DIR)/fuzz/zelto_state_seeds $(ASAN_DIR)/fuzz-corpus
	$(ASAN_DIR)/fuzz/zelto_state_fuzzer -artifact_prefix=$(ASAN_DIR)/ -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(ASAN_DIR)/fuzz-corpus

fuzz:
	$(DEPS) fuzz
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_DIR) --target zelto_state_fuzzer zelto_state_seeds
	rm -rf $(ASAN_DIR)/fuzz-corpus && $(ASAN_DIR)/fuzz/zelto_state_seeds $(ASAN_DIR)/fuzz-corpus
	$(ASAN_DIR)/fuzz/zelto_state_fuzzer -artifact_prefix=$(ASAN_DIR)/ -runs=$(FUZZ_RUNS) -print_final_stats=1 $(ASAN_DIR)/fuzz-corpus

test-tsan:
	$(DEPS) tsan
	CC=clang CXX=clang++ $(call configure,$(TSAN_DIR),$(SANITIZER_FLAGS) -DZELTO_SANITIZER=thread)
	cmake --build $(TSAN_DIR) --target zelto_concurrency_tests zelto_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" ctest --test-dir $(TSAN_DIR) --output-on-failure -R "Concurrency|ProcessorTest"

bench:
	$(DEPS) bench
	$(call configure,$(BUILD_DIR),$(RELEASE))
	cmake --build $(BUILD_DIR) --target zelto_bench
	xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" $(BUILD_DIR)/bench/zelto_bench

# Every kernel against automatic at every block length from 1 to 4096 (bench/kernels).
kernel-times:
	$(DEPS) build
	$(call configure,$(BUILD_DIR),$(RELEASE))
	cmake --build $(BUILD_DIR) --target zelto_kernel_times
	$(BUILD_DIR)/bench/kernels/zelto_kernel_times --scan
	$(BUILD_DIR)/bench/kernels/zelto_kernel_times --scan --mono
