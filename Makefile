# Fore Mentor: every target configures and builds with CMake (and Ninja) as needed.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
# make web-serve serves the site here.
WEB_PORT ?= 8080
HOME_DIR = $(BUILD)/home
CMAKE_FLAGS ?=
# make install: where to, and a staging root before it.
PREFIX ?= /usr/local
DESTDIR ?=
GENERATOR ?= Ninja
CONFIGURE = cmake --log-level=WARNING -G "$(GENERATOR)"
# Per fuzz target: make fuzz runs each target this long, one after the other.
FUZZ_SECONDS ?= 600

.PHONY: all deps deps-run deps-package deps-web program build run install package readme web \
	web-serve test test-unit test-web test-asan bench bench-web fuzz fuzz-smoke clean \
	format check check-format check-tidy

all: build

# What building and running need; deps-package adds what making the Debian package needs,
# deps-web what building the site for web browsers needs, deps what the tests, benchmarks and
# fuzzing need as well.
deps-run:
	@scripts/install-deps run

deps-package:
	@scripts/install-deps package

deps-web:
	@scripts/install-deps web

deps:
	@scripts/install-deps test

$(BUILD)/CMakeCache.txt: | deps-run
	$(CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFM_WERROR=ON $(CMAKE_FLAGS)

# The program and its lesson library, without the tests.
program: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target program

# Everything, the tests too. Configured again first, so that test tools installed since the
# first configuration are found.
build: $(BUILD)/CMakeCache.txt | deps
	cmake --log-level=WARNING -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# The tutorial on the bundled lesson library, in a window (or headless where there is no display).
run: program
	$(BUILD)/src/app/fore-mentor --data $(HOME_DIR) $(ARGS)

# The program, fmrtool, the lesson library, the desktop entry, the icon and the manual pages,
# installed under PREFIX (below DESTDIR when it is given).
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target program packaging
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same, under /usr: fore-mentor_VERSION_ARCH.deb in this folder.
package: $(BUILD)/CMakeCache.txt | deps-package
	cmake --build $(BUILD) -j $(JOBS) --target program packaging
	rm -rf $(BUILD)/package
	cd $(BUILD) && cpack --config CPackConfig.cmake -B package
	cp $(BUILD)/package/fore-mentor_*.deb .

# The README's tables of options, keys and fmrtool's commands, made anew from the programs' lists
# (after a change to them, or a merge of one).
readme: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target readme

# The site for web browsers in $(WEB_BUILD)/site: the program compiled to WebAssembly by Debian's
# emscripten, with the lesson library the native build made (so that is built first).
# emscripten's tools run on Node.js, which looks for Debian's acorn only where NODE_PATH says.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

$(WEB_BUILD)/CMakeCache.txt: | deps-web
	$(WEB_ENV) emcmake $(CONFIGURE) -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DFM_WERROR=ON \
	  -DFM_NATIVE_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS) > /dev/null

web: program $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the site on this machine only; open the address it prints.
web-serve: web
	node src/host/browser/serve.mjs $(WEB_BUILD)/site --port $(WEB_PORT)

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The C++ files of the tree, and the checks that they are formatted by .clang-format and pass
# .clang-tidy's analysis. The analysis runs over the files the build compiles, from its compile
# database, in parallel; GCC's own warning options mean nothing to it.
FORMATTED = $(shell git ls-files '*.cpp' '*.h')

format:
	clang-format -i $(FORMATTED)

check-format:
	@clang-format --dry-run -Werror $(FORMATTED) && echo "check-format: every file as .clang-format has it"

check-tidy: build
	run-clang-tidy -quiet -j $(JOBS) -p $(BUILD) -extra-arg=-Wno-unknown-warning-option \
	  '$(CURDIR)/(src|tests)/' > $(BUILD)/clang-tidy.log 2>&1 || \
	  { grep -E 'warning:|error:' $(BUILD)/clang-tidy.log | sort -u; \
	    echo "check-tidy: failed (whole log: $(BUILD)/clang-tidy.log)"; exit 1; }
	@echo "check-tidy: no finding"

check: check-format check-tidy

$(ASAN_BUILD)/CMakeCache.txt: | deps
	$(CONFIGURE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFM_WERROR=ON -DFM_SANITIZE=ON -DFM_WINDOW=OFF $(CMAKE_FLAGS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CXX=clang++ $(CONFIGURE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFM_FUZZ=ON -DFM_WINDOW=OFF $(CMAKE_FLAGS)

fuzz-smoke: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cmake --build $(FUZZ_BUILD) --target fuzz-smoke

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --build $(FUZZ_BUILD) --target fuzz-long

# The page in a real Chromium (tests/browser): skipped, saying why, where emscripten or a browser
# cannot be had.
test-web: build
	@if command -v em++ > /dev/null; then $(MAKE) --no-print-directory web; \
	 else echo "browser tests: no emscripten (em++) to build the site with (scripts/install-deps web)"; fi
	tests/browser/run-browser-tests $(BUILD) $(WEB_BUILD)/site

# Everything CI runs: the format and static-analysis checks, the tests, the page in a browser, the
# same tests under the sanitizers, a short fuzz run.
test: check test-unit test-web test-asan fuzz-smoke

$(BENCH_BUILD)/CMakeCache.txt: | deps
	$(CONFIGURE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DFM_BENCH=ON -DFM_WINDOW=OFF $(CMAKE_FLAGS)

bench: $(BENCH_BUILD)/CMakeCache.txt bench-web
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run-benchmarks

# The site in Chromium: transfer size, load to the first menu, page turn, idle CPU.
bench-web: web
	tests/browser/run-browser-tests $(BUILD) $(WEB_BUILD)/site --bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WEB_BUILD)
