# The README's commands. Each one installs what it needs, configures and builds first.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test bench fuzz deps configure build clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

run: build
	@if [ -x $(BUILD)/korvex ]; then $(BUILD)/korvex; \
	else echo "korvex: the program start is not built yet; everything else is built."; fi

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@for b in $(BUILD)/bench/*Bench; do [ -x "$$b" ] && "$$b"; done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DKORVEX_FUZZ=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
