# Two commands on a fresh Debian bookworm machine (as root):
#   make run    install what is needed, build, install the VST3 and LV2 bundles, start the app
#   make test   install what is needed, build everything and run the whole test suite
#   make bench  install what is needed and the peer EQ plug-ins, build and run the benchmark

BUILD_DIR   ?= build
RELEASE_DIR ?= build-release
ARTEFACTS    = $(RELEASE_DIR)/Zelto_artefacts/Release
CMAKE_FLAGS ?=

# Parametric EQs that Debian packages, timed next to Zelto by the benchmark.
BENCH_PEERS = x42-plugins calf-plugins lsp-plugins-lv2 zam-plugins

.PHONY: run install test deps bench

deps:
	./scripts/install-deps.sh

install: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) --target Zelto_VST3 Zelto_LV2 Zelto_Standalone
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf $(HOME)/.vst3/Zelto.vst3 $(HOME)/.lv2/Zelto.lv2
	cp -R $(ARTEFACTS)/VST3/Zelto.vst3 $(HOME)/.vst3/
	cp -R $(ARTEFACTS)/LV2/Zelto.lv2 $(HOME)/.lv2/
	@echo "Installed Zelto.vst3 in $(HOME)/.vst3 and Zelto.lv2 in $(HOME)/.lv2"

run: install
	"$(ARTEFACTS)/Standalone/Zelto"

test: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)
	xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(BUILD_DIR) --output-on-failure

bench:
	./scripts/install-deps.sh $(BENCH_PEERS)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target zelto_bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/bench/zelto_bench
