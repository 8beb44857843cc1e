#!/usr/bin/env bash
# Builds the three programs and runs each on the shipped sample input; installs the build tools
# that are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-missing.sh cmake make g++
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

echo "== arcdist: Sydney to Melbourne"
build/arcdist -33.5221 151.1252 -37.4849 144.5747

echo "== vek: grid zone 56, easting 3347, northing 62521"
build/vek 56 3347 62521

# featchk reads Vantrel.doc from the current folder. On a terminal it clears the screen for its
# report; here it runs without one (setsid), so the report stays below the others.
echo "== featchk: samples/Vantrel.doc"
(cd samples && setsid -w ../build/featchk)
