#!/usr/bin/env bash
# Builds the three programs and runs each on the shipped sample input.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

echo "== vek 56 3347 62521"
build/vek 56 3347 62521
