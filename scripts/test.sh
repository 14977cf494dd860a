#!/bin/sh
# Builds and runs every test on Qt's offscreen platform.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
