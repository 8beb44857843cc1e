#!/usr/bin/env bash
# Builds the three programs with each of Debian's C++ compilers, warnings fatal, and runs their
# case tables, featchk's data-file, terminal and levels tests and the examples of the README and
# the manual pages (tests/programs_test.sh). Installs the compilers when they are missing. Two
# compilers are built and run at a time on two processors.
#
#   scripts/compilers.sh [COMPILER...]
#
# COMPILER: g++-11, g++-12, clang++-14, clang++-16 or clang++-19 (Debian 12's), all by default.
#
# Each compiler builds in build-COMPILER, its log kept in build-compilers/COMPILER.log. Ends with
# status 1 when any build or test failed, after trying every compiler named.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/each_build.sh

if (($# == 0)); then set -- g++-11 g++-12 clang++-14 clang++-16 clang++-19; fi
packages=(cmake make python3 tmux)
for compiler in "$@"; do
  case $compiler in
    g++-*) packages+=("$compiler") ;;
    clang++-*) packages+=("clang-${compiler#clang++-}") ;;
    *) echo "compilers.sh: not a Debian compiler: $compiler" >&2; exit 2 ;;
  esac
done
bash scripts/install-missing.sh "${packages[@]}" || exit 1

# Builds with COMPILER and runs the tests; the compiler building beside it takes the other
# processor.
BuildAndTest() {
  local compiler=$1 build=build-$1 start=$SECONDS
  echo "== $compiler"
  BuildWarningsFatal "$build" -DCMAKE_CXX_COMPILER="$compiler" || return 1
  echo "$compiler: built in $((SECONDS - start)) s"
  bash tests/programs_test.sh "$build" || return 1
  echo "$compiler: passed in $((SECONDS - start)) s"
}

SideBySide build-compilers BuildAndTest "$@"
if ((${#side_by_side_failed[@]})); then
  echo "compilers.sh: failed: ${side_by_side_failed[*]}" >&2
  exit 1
fi
echo "compilers.sh: passed: $*"
