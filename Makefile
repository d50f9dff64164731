# Build, run and test PELOR.
#   make run   builds pelor and starts it in the working folder run/
#   make test  builds the normal and the sanitizer configuration and runs all tests
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps build build-san run test install clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

build-san:
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DPELOR_SANITIZE=ON >/dev/null
	cmake --build build-san -j $(JOBS)

# The working folder run/ starts as a copy of kv/ and is kept, so abundance
# edits and the last pelor.txt persist; the reference pages are refreshed.
run: build
	@mkdir -p run/kv
	@[ -e run/kv/abundan.txt ] || cp kv/abundan.txt run/kv/abundan.txt
	@for f in kv/kv*.txt; do [ -e "$$f" ] && cp "$$f" run/kv/ || true; done
	cd run && ../build/pelor

# Installs what the build and the tests need where it is missing (as root),
# or names the install line and stops.
deps:
	@bash tests/deps.sh

test: deps
	@$(MAKE) --no-print-directory build build-san
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Puts bin/pelor and share/pelor/kv below PREFIX.
install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-san
