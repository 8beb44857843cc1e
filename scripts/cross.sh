#!/usr/bin/env bash
# Builds the three programs for other processors with Debian's cross compilers, warnings fatal,
# and runs their case tables, featchk's data-file, terminal and levels tests and the examples of
# the README and the manual pages under qemu-user, byte for byte against the same expected output
# as the native tests (tests/programs_test.sh). Installs the cross compilers, qemu-user and tmux
# when they are missing. Two architectures are built and run at a time on two processors.
#
#   scripts/cross.sh [ARCH...]     every architecture below, or only those named
#
# Each architecture is built in build-cross/ARCH, its log kept in build-cross/logs/ARCH.log.
# Ends with status 1 when any build or test failed, after trying every architecture named.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/each_build.sh

# Debian's release architectures, then the ports that Debian ships cross compilers for.
architectures=(arm64 armel armhf i386 mipsel mips64el ppc64el riscv64 s390x
               powerpc ppc64 sparc64 m68k sh4 alpha hppa mips)
declare -A triplet=([arm64]=aarch64-linux-gnu [armel]=arm-linux-gnueabi
                    [armhf]=arm-linux-gnueabihf [i386]=i686-linux-gnu [mipsel]=mipsel-linux-gnu
                    [mips64el]=mips64el-linux-gnuabi64 [ppc64el]=powerpc64le-linux-gnu
                    [riscv64]=riscv64-linux-gnu [s390x]=s390x-linux-gnu
                    [powerpc]=powerpc-linux-gnu [ppc64]=powerpc64-linux-gnu
                    [sparc64]=sparc64-linux-gnu [m68k]=m68k-linux-gnu [sh4]=sh4-linux-gnu
                    [alpha]=alpha-linux-gnu [hppa]=hppa-linux-gnu [mips]=mips-linux-gnu)
declare -A emulator=([arm64]=qemu-aarch64 [armel]=qemu-arm [armhf]=qemu-arm [i386]=qemu-i386
                     [mipsel]=qemu-mipsel [mips64el]=qemu-mips64el [ppc64el]=qemu-ppc64le
                     [riscv64]=qemu-riscv64 [s390x]=qemu-s390x [powerpc]=qemu-ppc
                     [ppc64]=qemu-ppc64 [sparc64]=qemu-sparc64 [m68k]=qemu-m68k [sh4]=qemu-sh4
                     [alpha]="qemu-alpha -L /usr/alpha-linux-gnu" [hppa]=qemu-hppa
                     [mips]=qemu-mips)
# Where Debian has no crossbuild-essential-ARCH: the compiler and the target's C library.
declare -A compiler_packages=([riscv64]="libc6-dev-riscv64-cross" [ppc64]="libc6-dev-ppc64-cross"
                              [sparc64]="libc6-dev-sparc64-cross" [m68k]="libc6-dev-m68k-cross"
                              [sh4]="libc6-dev-sh4-cross" [alpha]="libc6.1-dev-alpha-cross"
                              [hppa]="libc6-dev-hppa-cross")
# qemu-alpha starts dynamically linked programs only (a static one crashes at its start).
declare -A dynamic=([alpha]=1)
# Checks the emulator cannot run, with the reason shown when they are skipped. qemu-sparc64 fills
# the one slot that sparc has for VEOF and VMIN from the host's VMIN, so terminal settings read
# and written back unchanged come back with another VEOF.
declare -A skips=([sparc64]="terminal=qemu-sparc64 gives the host's VMIN as sparc's VEOF")
# Where the emulator starts no program at all, the runs are tried once a program starts.
declare -A no_start=([sh4]="qemu-sh4 starts no program (a static C program hangs at its start)")

if (($# == 0)); then set -- "${architectures[@]}"; fi
packages=(cmake make python3 qemu-user tmux)
for arch in "$@"; do
  if [[ -z ${triplet[$arch]:-} ]]; then
    echo "cross.sh: unknown architecture $arch (known: ${architectures[*]})" >&2
    exit 2
  fi
  if [[ -n ${compiler_packages[$arch]:-} ]]; then
    read -ra libraries <<<"${compiler_packages[$arch]}"
    packages+=("g++-${triplet[$arch]}" "${libraries[@]}")
  else
    packages+=("crossbuild-essential-$arch")
  fi
done
bash scripts/install-missing.sh "${packages[@]}" || exit 1

# Builds ARCH and runs the tests; the other architecture building beside it takes the other
# processor.
BuildAndTest() {
  local arch=$1 build=build-cross/$1 start=$SECONDS
  local run=${emulator[$arch]} static=ON
  [[ -z ${dynamic[$arch]:-} ]] || static=OFF
  echo "== $arch"
  BuildWarningsFatal "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake \
    -DDEBIAN_TRIPLET="${triplet[$arch]}" -DSTATIC_PROGRAMS=$static || return 1
  echo "$arch: built in $((SECONDS - start)) s"
  if [[ -n ${no_start[$arch]:-} ]] && ! timeout 20 $run "$build/arcdist" >/dev/null 2>&1; then
    echo "SKIP $arch runs: ${no_start[$arch]}"
    return 0
  fi
  local skip=()
  [[ -z ${skips[$arch]:-} ]] || skip=(--skip "${skips[$arch]}")
  bash tests/programs_test.sh --emulator "$run" "${skip[@]}" "$build" || return 1
  echo "$arch: passed in $((SECONDS - start)) s"
}

SideBySide build-cross/logs BuildAndTest "$@"
if ((${#side_by_side_failed[@]})); then
  echo "cross.sh: failed: ${side_by_side_failed[*]}" >&2
  exit 1
fi
echo "cross.sh: passed: $*"
