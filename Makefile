# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages, npm packages), build, and then run.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps frontend build test run clean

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

run: build
	@bash scripts/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) frontend/dist
