#!/usr/bin/env bash
# The programs of one build tree against the same expected output as the native suite: featchk's
# levels test, the three case tables, featchk's data-file and terminal tests and the examples of
# the README and the manual pages. For builds other than the suite's own: another compiler, or
# another processor through its emulator.
#
#   tests/programs_test.sh [--emulator COMMAND] [--skip CHECK=REASON]... BUILD_DIR
#
# CHECK: levels, cases, files, terminal or examples; a skipped check is named with its reason.
# Ends with status 1 when any check failed.
set -uo pipefail

emulator=()
declare -A skip=()
while (($# > 1)); do
  case $1 in
    --emulator) read -ra emulator <<<"$2" ;;
    --skip) skip[${2%%=*}]=${2#*=} ;;
    *) break ;;
  esac
  shift 2
done
if (($# != 1)); then
  sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
build=$(realpath "$1")
cd "$(dirname "$0")/.." || exit 1
python_emulator=()
((${#emulator[@]} == 0)) || python_emulator=(--emulator "${emulator[*]}")

failed=()
check() {
  local name=$1
  shift
  if [[ -n ${skip[$name]:-} ]]; then
    echo "SKIP $name: ${skip[$name]}"
  elif ! "$@"; then
    failed+=("$name")
  fi
}
cases() {
  local program ok=0
  for program in arcdist vek featchk; do
    python3 tests/run_cases.py "${python_emulator[@]}" "$build/$program" \
      "tests/$program/cases.tsv" || ok=1
  done
  return $ok
}

check levels "${emulator[@]}" "$build/obj/tests/featchk_levels_test"
check cases cases
check files python3 tests/featchk/files_test.py "${python_emulator[@]}" "$build/featchk"
check terminal python3 tests/featchk/terminal_test.py "${python_emulator[@]}" "$build/featchk"
check examples python3 tests/doc_examples_test.py "${python_emulator[@]}" "$build" . README.md \
  docs/*.1

if ((${#failed[@]})); then
  echo "programs_test: $build failed: ${failed[*]}"
  exit 1
fi
