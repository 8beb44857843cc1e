#!/usr/bin/env bash
# Builds everything and runs the whole test suite; installs the test-only Debian packages
# that are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# The package test and the scripts at the end install the cross compilers and the other
# compilers they use; the package test runs Debian's own test of the installed package
# (autopkgtest); the bad-spot test mounts a FUSE file system of its own.
bash scripts/install-missing.sh cmake make g++ python3 libgtest-dev tmux libgeographiclib-dev \
  groff-base mandoc man-db build-essential dpkg-dev debhelper lintian autopkgtest clang-14 \
  libclang-rt-14-dev strace libmpfr-dev fuse3 libfuse3-dev pkg-config

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same suite again with every memory error and undefined behaviour fatal, built by g++ and
# by clang++, whose sanitizers find different faults (c++ is the system's g++); the sanitizer
# runtimes need the programs linked dynamically.
for compiler in c++ clang++-14; do
  build="build-asan"
  [[ $compiler == c++ ]] || build+=-$compiler
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DSANITIZE=ON -DSTATIC_PROGRAMS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
done

bash scripts/fuzz.sh

# The programs built by Debian's other compilers, and for Debian's other architectures and
# ports and run under qemu-user, against the same expected output.
bash scripts/compilers.sh
bash scripts/cross.sh
