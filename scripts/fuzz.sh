#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang++-14 and runs each for a bounded time on a
# scratch copy of its seed corpus, so the corpus in the repository never grows. A crash, a
# sanitizer finding or a failed property check fails the run; the input that did it is kept in
# build-fuzz/artifacts/.
#
#   scripts/fuzz.sh [TARGET...]     every target built, or only those named
#   FUZZ_SECONDS=N                  time per target (default 20)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

cmake -S . -B build-fuzz -DFUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATIC_PROGRAMS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in build-fuzz/obj/fuzz/*_fuzz; do targets+=("$(basename "$binary" _fuzz)"); done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  if [[ ! -d tests/fuzz/corpus/$target ]]; then
    echo "fuzz: $target has no seed corpus in tests/fuzz/corpus/$target"
    exit 1
  fi
  mkdir -p "$scratch/$target"
  cp tests/fuzz/corpus/"$target"/* "$scratch/$target/"
  log="$scratch/$target.log"
  if ! build-fuzz/obj/fuzz/"${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$scratch/$target" 2>"$log"; then
    tail -n 60 "$log"
    echo "fuzz: $target FAILED (input kept in $artifacts/)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $target passed, $runs runs in ${seconds}s"
done
