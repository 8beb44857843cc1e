# shellcheck shell=bash
# Sourced by the scripts that build and test one tree per architecture or compiler.

# Builds the programs and featchk's levels test in BUILD_DIR with the CMake options given, every
# warning of the compiler and the linker fatal, one job at a time (another build runs beside).
#
#   BuildWarningsFatal BUILD_DIR CMAKE_OPTION...
BuildWarningsFatal() {
  local build=$1
  shift
  if ! cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_EXE_LINKER_FLAGS=-Wl,--fatal-warnings "$@" >/dev/null ||
    ! cmake --build "$build" -j1 --target all featchk_levels_test >"$build/build.log" 2>&1; then
    tail -n 30 "$build/build.log" 2>/dev/null
    echo "$build: build FAILED"
    return 1
  fi
}

# Runs one job per name, as many at a time as there are processors, each job's output kept in a
# log and shown whole, in the order named, as its turn comes.
#
#   SideBySide LOG_DIR FUNCTION NAME...
#
# Calls FUNCTION NAME for each name, with its output to LOG_DIR/NAME.log; sets the array
# side_by_side_failed to the names whose function ended with a status other than 0.
SideBySide() {
  local logs=$1 function=$2 name shown=0 running=0
  shift 2
  local names=("$@")
  mkdir -p "$logs"
  side_by_side_failed=()
  for name in "${names[@]}"; do
    rm -f "$logs/$name.status"
  done
  show_ready() {
    while ((shown < ${#names[@]})) && [[ -f $logs/${names[shown]}.status ]]; do
      cat "$logs/${names[shown]}.log"
      [[ $(<"$logs/${names[shown]}.status") == 0 ]] || side_by_side_failed+=("${names[shown]}")
      shown=$((shown + 1))
    done
  }
  for name in "${names[@]}"; do
    while ((running >= $(nproc))); do
      wait -n
      running=$((running - 1))
      show_ready
    done
    ("$function" "$name" >"$logs/$name.log" 2>&1; echo $? >"$logs/$name.status") &
    running=$((running + 1))
  done
  wait
  show_ready
}
