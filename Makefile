# Build, run and test PELOR.
#   make run   builds pelor and starts it in the working folder run/
#   make test  builds the normal and the sanitizer configuration and runs all tests
#   make web   builds the browser page into build-web/ (emscripten; see web/README.md)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all build build-san web run test install clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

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
run: build
	@mkdir -p run/kv
	@[ -e run/kv/abundan.txt ] || cp kv/abundan.txt run/kv/abundan.txt
	@for f in kv/kv*.txt; do [ -e "$$f" ] && cp "$$f" run/kv/ || true; done
	cd run && ../build/pelor

test: build build-san
	$(MAKE) web && cmake -S . -B build -DPELOR_WEB_PAGE=$(CURDIR)/build-web/index.html >/dev/null
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Puts bin/pelor and share/pelor/kv below PREFIX.
install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-san
