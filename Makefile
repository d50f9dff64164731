# Build, run and test PELOR.
#   make run    builds only the program, quietly, and starts it in the working folder run/
#   make pelor  builds only the program (no tests, no GoogleTest needed)
#   make test   builds the normal and the sanitizer configuration and the page, runs all tests
#   make web    builds the browser page into build-web/ (emscripten; see web/README.md)
#   make python builds the Python module into build/python (PYTHONPATH=build/python)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps deps-build build build-san pelor python web run test install clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELOR_TESTS=ON >/dev/null
	cmake --build build -j $(JOBS)

# The program alone, with its build log shown only when the build fails. A
# first configuration leaves the tests out, so GoogleTest is not needed;
# `make build` or `make test` adds them to the same folder.
pelor:
	@log=$$(mktemp) && \
	{ [ -f build/CMakeCache.txt ] || \
	  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELOR_TESTS=OFF >"$$log" 2>&1; } && \
	cmake --build build --target pelor -j $(JOBS) >>"$$log" 2>&1; \
	status=$$?; [ $$status -eq 0 ] || cat "$$log" >&2; rm -f "$$log"; exit $$status

# The Python module pelor for /usr/bin/python3 (Debian's pybind11), with the
# program; like `make pelor`, a first configuration leaves the tests out.
python:
	@[ -f build/CMakeCache.txt ] || \
	  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELOR_TESTS=OFF >/dev/null
	cmake -S . -B build -DPELOR_PYTHON=ON >/dev/null
	cmake --build build --target pelor pelor_python -j $(JOBS)

build-san:
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DPELOR_SANITIZE=ON >/dev/null
	cmake --build build-san -j $(JOBS)

# The page: index.html and its scripts in build-web/, opened from file:// or
# any static server. emscripten's JavaScript optimiser needs Debian's acorn.
web:
	@command -v em++ >/dev/null || { echo "make web: em++ not found (Debian package emscripten)" >&2; exit 1; }
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

# The working folder run/ starts as a copy of kv/ and is kept, so abundance
# edits and the last pelor.txt persist; the reference pages are refreshed.
run: deps-build
	@$(MAKE) --no-print-directory pelor
	@mkdir -p run/kv
	@[ -e run/kv/abundan.txt ] || cp kv/abundan.txt run/kv/abundan.txt
	@for f in kv/kv*.txt; do [ -e "$$f" ] && cp "$$f" run/kv/ || true; done
	@cd run && ../build/pelor

# Installs what the build and the tests need where it is missing (as root),
# or names the install line and stops.
deps:
	@bash tests/deps.sh

deps-build:
	@bash tests/deps.sh build

test: deps
	@$(MAKE) --no-print-directory build build-san web
	cmake -S . -B build -DPELOR_WEB_PAGE=$(CURDIR)/build-web/index.html >/dev/null
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Puts bin/pelor and share/pelor/kv below PREFIX, and the Python module, when
# it is configured, in PREFIX/lib/python3.N/dist-packages/pelor (where Debian's
# python3 finds it for PREFIX /usr/local or /usr, and with PYTHONPATH otherwise).
install: pelor
	@if grep -q '^PELOR_PYTHON:BOOL=ON' build/CMakeCache.txt; then \
	  cmake --build build --target pelor_python -j $(JOBS); fi
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-san build-web
