#!/usr/bin/env bash
# Measures the three programs against their speed targets, side by side with the yardsticks
# (wc -l, an awk script, cat, /bin/true), and prints one table of ratios. Takes a few minutes.
#
#   bench/run.sh
#
# Inputs are generated with a fixed seed into build-bench/data (made once, never committed);
# every program runs without a controlling terminal (setsid), as under cron. Times are medians
# of hyperfine runs, instruction counts come from callgrind from the first instruction on.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-missing.sh hyperfine valgrind mawk time cmake g++ python3

bin=$root/build-bench
cmake -S . -B "$bin" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$bin" -j"$(nproc)" >/dev/null

# featchk at each instruction-set level this processor has, the best first: the best is the
# build above, each lower one a build capped there (SIMD_CEILING), down to no vector code at all.
levels=()
case $(uname -m) in
x86_64)
  flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
  has() { for flag; do [[ $flags == *" $flag "* ]] || return 1; done; }
  if has avx512f avx512bw avx512_vbmi2 bmi1 bmi2 popcnt pclmulqdq; then levels+=(avx512); fi
  if has avx2 bmi1 popcnt pclmulqdq; then levels+=(avx2); fi
  levels+=(sse2 swar scalar)
  ;;
aarch64) levels+=(neon swar scalar) ;;
*) levels+=(swar scalar) ;;
esac
level_commands=("$bin/featchk")
for level in "${levels[@]:1}"; do
  cmake -S . -B "$bin/level-$level" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSIMD_CEILING="$level" >/dev/null
  cmake --build "$bin/level-$level" -j"$(nproc)" --target featchk >/dev/null
  level_commands+=("$bin/level-$level/featchk")
done

# Inputs belong to the generator that made them: a changed generator makes new ones.
data=$bin/data/$(sha1sum bench/gen_features.py | cut -c1-12)
results=$bin/results
find "$bin/data" -mindepth 1 -maxdepth 1 ! -path "$data" -exec rm -rf {} + 2>/dev/null || true
rm -rf "$results"
mkdir -p "$data" "$results"
echo "${levels[@]}" >"$results/levels"
generate() { # KIND MIB FOLDER: FOLDER/Vantrel.doc
  if [[ ! -s $data/$3/Vantrel.doc ]]; then
    echo "generating $3"
    mkdir -p "$data/$3"
    python3 bench/gen_features.py "$1" "$2" "$data/$3/Vantrel.doc.part"
    mv "$data/$3/Vantrel.doc.part" "$data/$3/Vantrel.doc"
  fi
}
generate well-formed 1024 good-1g
generate well-formed 1 good-1m
generate faulty 256 faulty-256m

detached() { setsid -w "$@"; } # no controlling terminal: featchk reports on standard output
hyperfine_json() { # NAME HYPERFINE-ARGUMENTS...
  local name=$1
  shift
  detached hyperfine --style basic --export-json "$results/$name.json" "$@" >"$results/$name.log" 2>&1 ||
    { cat "$results/$name.log"; return 1; }
}
arcdist_args="-33.5221 151.1252 -37.4849 144.5747"
vek_args="56 3347 62521"

echo "1/5 scanning 1 GiB of well-formed records at each level: ${levels[*]}"
(cd "$data/good-1g" &&
  hyperfine_json scan -N --warmup 2 --runs 20 'wc -l Vantrel.doc' "${level_commands[@]}" &&
  hyperfine_json awk -N --warmup 1 --runs 3 "$bin/featchk" "mawk -f $root/bench/featchk.awk Vantrel.doc")

echo "2/5 reporting 256 MiB of faulty records to a file"
# Each run writes a new file: freeing the last run's file is not part of the time.
(cd "$data/faulty-256m" &&
  detached "$bin/featchk" >"$data/report.ref" &&
  hyperfine_json report --warmup 1 --min-runs 5 --max-runs 15 --prepare "rm -f $data/report.out" \
    "$bin/featchk > $data/report.out" "cat $data/report.ref > $data/report.out")
rm -f "$data/report.out"

echo "3/5 peak resident memory"
for size in 1m 1g; do
  (cd "$data/good-$size" &&
    detached /usr/bin/time -f %M -o "$results/rss-$size" "$bin/featchk" >/dev/null)
done

echo "4/5 instructions per run"
callgrind() { # NAME PROGRAM ARGUMENTS...
  local name=$1
  shift
  detached valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *//p' >"$results/ir-$name"
}
callgrind true /bin/true
callgrind arcdist "$bin/arcdist" $arcdist_args
callgrind vek "$bin/vek" $vek_args
(cd samples && callgrind featchk "$bin/featchk")

# As from a script that takes the output: through a pipe. Five rounds of 200 runs, so that the
# machine's other work falls on all four alike.
echo "5/5 1,000 starts each"
for round in 1 2 3 4 5; do
  (cd samples && hyperfine_json starts-$round -N --output=pipe --warmup 20 --runs 200 \
    /bin/true "$bin/arcdist $arcdist_args" "$bin/vek $vek_args" "$bin/featchk")
done

python3 bench/table.py "$results"
