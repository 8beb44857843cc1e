#!/usr/bin/env bash
# Builds the three programs for other processors with Debian's cross compilers, statically, and
# runs their case tables, featchk's data-file and terminal tests and the examples of the README
# and the manual pages under qemu-user, byte for byte against the same expected output as the
# native tests. Installs the cross compilers, qemu-user and tmux when they are missing.
#
#   scripts/cross.sh ARCH...     ARCH: arm64 armhf i386 ppc64el s390x
#
# Each architecture is built in build-cross/ARCH. Ends with status 1 when any build or test
# failed, after trying every architecture named.
set -uo pipefail
cd "$(dirname "$0")/.."

if (($# == 0)); then
  sed -n '2,8s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi

# Debian architecture: compiler triplet and emulator.
declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [i386]=i686-linux-gnu
                    [ppc64el]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu)
declare -A emulator=([arm64]=qemu-aarch64 [armhf]=qemu-arm [i386]=qemu-i386
                     [ppc64el]=qemu-ppc64le [s390x]=qemu-s390x)

packages=(cmake make python3 qemu-user tmux)
for arch in "$@"; do
  if [[ -z ${triplet[$arch]:-} ]]; then
    echo "cross.sh: unknown architecture $arch (known: ${!triplet[*]})" >&2
    exit 2
  fi
  packages+=("crossbuild-essential-$arch")
done
bash scripts/install-missing.sh "${packages[@]}" || exit 1

failed=()
for arch in "$@"; do
  echo "== $arch"
  build=build-cross/$arch
  run=${emulator[$arch]}
  # A warning on any processor is a fault, from the compiler and the linker alike.
  if ! cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake \
      -DDEBIAN_TRIPLET="${triplet[$arch]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_EXE_LINKER_FLAGS=-Wl,--fatal-warnings >/dev/null ||
    ! cmake --build "$build" -j"$(nproc)" --target all featchk_levels_test >"$build/build.log" 2>&1; then
    tail -n 30 "$build/build.log" 2>/dev/null
    failed+=("$arch (build)")
    continue
  fi
  ok=true
  $run "$build/obj/tests/featchk_levels_test" || ok=false
  for program in arcdist vek featchk; do
    python3 tests/run_cases.py --emulator "$run" "$build/$program" \
      "tests/$program/cases.tsv" || ok=false
  done
  python3 tests/featchk/files_test.py --emulator "$run" "$build/featchk" || ok=false
  python3 tests/featchk/terminal_test.py --emulator "$run" "$build/featchk" || ok=false
  python3 tests/doc_examples_test.py --emulator "$run" "$build" . README.md docs/*.1 ||
    ok=false
  $ok || failed+=("$arch")
done

if ((${#failed[@]})); then
  echo "cross.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "cross.sh: passed: $*"
