# Two entry points: `make play` and `make test`. Both install what is missing and build first.
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps play build test bench levels install clean
PREFIX ?= /usr/local

# Each entry point installs what it needs and no more: playing needs neither the server's
# libraries nor the test tools.
deps:
	@bash tools/install-deps.sh test

build:
	@bash tools/install-deps.sh play
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUDOKU_TESTS=OFF -DSUDOKU_SERVER=OFF
	cmake --build build -j $(JOBS) --target sudoku level_pack

play: build
	./build/sudoku $(ARGS)

test:
	@bash tools/install-deps.sh test
	cmake -S . -B build-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DSUDOKU_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DSUDOKU_FUZZ=ON -DSUDOKU_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	cd build-test && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)

# The program and the files it reads, under $(PREFIX) (bin/sudoku, share/sudoku/).
install: build
	cmake --install build --prefix $(PREFIX) --strip

bench:
	@bash tools/install-deps.sh bench
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSUDOKU_TESTS=OFF -DSUDOKU_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-test build-bench build-fuzz

# The game server on its embedded default: SQLite in $XDG_DATA_HOME/sudoku-server, 127.0.0.1:8080.
# `make server ARGS="--listen 0.0.0.0:8080"` passes options.
.PHONY: server
server:
	@bash tools/install-deps.sh server
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUDOKU_TESTS=OFF -DSUDOKU_SERVER=ON
	cmake --build build -j $(JOBS) --target sudoku-server
	./build/server/sudoku-server $(ARGS)
