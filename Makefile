# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages, npm packages), build, and then run.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps frontend build test test-sanitize fuzz run deb clean

all: build

deps:
	@bash scripts/install-deps.sh

frontend: deps
	@bash scripts/build-frontend.sh

build: deps frontend
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

# The C++ tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in their own folder.
SANITIZE_BUILD_DIR ?= build-sanitize
test-sanitize: frontend
	@JOBS=$(JOBS) bash scripts/test-sanitize.sh $(SANITIZE_BUILD_DIR)

# Each libFuzzer program for FUZZ_SECONDS (not part of `make test`).
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: frontend
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh $(FUZZ_BUILD_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# The Debian package quarvel_VERSION_amd64.deb in this folder (CPack, DEB).
deb: build
	@bash scripts/make-deb.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(FUZZ_BUILD_DIR) frontend/dist quarvel_*.deb
