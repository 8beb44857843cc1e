#!/usr/bin/env bash
# Builds everything and runs the whole test suite; installs the test-only Debian packages
# that are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# The package test cross-builds for arm64 (dpkg-shlibdeps reads that C library's symbols from
# libc6:arm64) and runs Debian's own test of the installed package (autopkgtest).
bash scripts/install-missing.sh cmake make g++ python3 libgtest-dev tmux libgeographiclib-dev \
  groff-base mandoc man-db build-essential dpkg-dev debhelper lintian autopkgtest \
  crossbuild-essential-arm64 libc6:arm64 clang-14 libclang-rt-14-dev strace libmpfr-dev \
  fuse3 libfuse3-dev pkg-config

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same suite again with every memory error and undefined behaviour fatal; the sanitizer
# runtimes need the programs linked dynamically.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSANITIZE=ON \
  -DSTATIC_PROGRAMS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

bash scripts/fuzz.sh

# The programs built for the other Debian architectures and run under qemu-user against the
# same expected output.
bash scripts/cross.sh arm64 armhf i386 ppc64el s390x
