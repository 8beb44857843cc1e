#!/usr/bin/env bash
# Builds the Debian package the way Debian does, from a scratch copy of the source (the package
# files land beside the source folder), and checks what a user gets: lintian finds nothing, the
# programs load the C library alone, and installed with dpkg they run from /usr as the test
# tables and the documented examples say; removed, they leave nothing behind. Then the same for
# one other architecture's package, cross-built (checked, not installed).
#     package_test.sh SOURCE_DIR VERSION
# Each package also holds the documentation and the sample, and no copy of the C++ runtime;
# installed, it passes Debian's own test (autopkgtest). DEB_BUILD_OPTIONS=noopt compiles at -O0,
# and a source package made after a package build and a build from source holds neither folder.
# Installing needs root: run as another user, that part is skipped (status 77) after the rest.
set -euo pipefail
source=$(realpath "$1") version=$2
scratch=$(mktemp -d)
installed=
cleanup() {
  [[ -z $installed ]] || dpkg -r geoconsole >/dev/null 2>&1 || echo "could not remove geoconsole"
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The source as a fresh clone has it: no version control, no build folders.
mkdir "$scratch/src"
tar -C "$source" --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=__pycache__ -cf - . |
  tar -C "$scratch/src" -xf -

package() { echo "$scratch/geoconsole_${version}_$1.deb"; }

# Builds the package for ARCH in the scratch copy and checks it.
build_and_check() {
  local arch=$1 deb log=$scratch/build-$1.log
  deb=$(package "$arch")
  (cd "$scratch/src" && dpkg-buildpackage -us -uc -b -a "$arch") >"$log" 2>&1 ||
    { grep -i -m 20 'error[: ]' "$log" || tail -20 "$log"; fail "dpkg-buildpackage -a $arch"; }
  [[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$scratch")"
  dpkg-deb --info "$deb" >"$scratch/info"
  for field in "Package: geoconsole" "Version: $version" "Architecture: $arch" "Section: science"; do
    grep -qxF " $field" "$scratch/info" || fail "$arch package lacks '$field'"
  done

  lintian --allow-root -i -I -E --pedantic "$scratch/geoconsole_${version}_$arch.changes" \
    >"$scratch/lintian" 2>&1 || :
  [[ ! -s $scratch/lintian ]] || { cat "$scratch/lintian"; fail "lintian on the $arch package"; }
  # Nothing of the C++ runtime is copied in: the link lines (the build is verbose) say so.
  grep -q -- '-o \(\.\./\)*arcdist ' "$log" || fail "$arch build log shows no link of arcdist"
  ! grep -q -- '-static-lib' "$log" || fail "$arch build links a static runtime"

  local root=$scratch/root-$arch
  dpkg-deb -x "$deb" "$root"
  for program in arcdist vek featchk; do
    zcat "$root/usr/share/man/man1/$program.1.gz" | cmp - "$source/docs/$program.1" ||
      fail "$arch package: usr/share/man/man1/$program.1.gz"
    # Linked dynamically, against the C library (and its loader) alone.
    local needed
    needed=$(objdump -p "$root/usr/bin/$program" | sed -n 's/^ *NEEDED *//p' |
      { grep -vx 'ld\(-linux.*\|64\)\?\.so\.[0-9]*' || :; } | tr '\n' ' ')
    [[ $needed == "libc.so.6 " ]] || fail "$arch $program needs: $needed"
  done
  # The documentation the manual pages point to, as in the source.
  local doc=$root/usr/share/doc/geoconsole file
  for file in README.md:README.md docs/accuracy.md:accuracy.md \
    docs/accuracy/vek_zone56.png:accuracy/vek_zone56.png samples/Vantrel.doc:examples/Vantrel.doc; do
    cmp -s "$source/${file%%:*}" "$doc/${file#*:}" || fail "$arch package: $doc/${file#*:}"
  done
  [[ -f $doc/copyright && -f $doc/changelog.gz ]] || fail "$arch package: copyright or changelog"
}

native=$(dpkg --print-architecture)
build_and_check "$native"

# noopt as dpkg-buildflags defines it: compiled at -O0, no optimisation appended after it.
noopt=$scratch/noopt
mkdir "$noopt" && tar -C "$scratch/src" --exclude='./obj-*' -cf - . | tar -C "$noopt" -xf -
(cd "$noopt" && DEB_BUILD_OPTIONS=noopt debian/rules override_dh_auto_configure) \
  >"$scratch/noopt.log" 2>&1 || { tail -20 "$scratch/noopt.log"; fail "configuring with noopt"; }
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$noopt"/obj-*/CMakeCache.txt)
[[ " $flags " == *" -O0 "* && " $flags " != *" -O"[1-3s]" "* ]] || fail "noopt flags: $flags"

if ((EUID != 0)); then
  echo "SKIP: installing the package needs root"
  skip=1
else
  # One package test at a time on a machine; someone else's geoconsole is left alone.
  exec 9>>/run/lock/geoconsole-package-test
  flock 9
  if dpkg-query -W -f='${Status}' geoconsole 2>/dev/null | grep -q ' installed$'; then
    echo "SKIP: geoconsole is installed on this machine already: not installing over it"
    skip=1
  fi
fi

# dpkg waits for nobody: retried while another install holds its lock.
dpkg_locked() {
  local attempt
  for attempt in {1..60}; do
    "$@" >"$scratch/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$scratch/dpkg.log" || break
    sleep 5
  done
  cat "$scratch/dpkg.log"
  return 1
}

if [[ -z ${skip:-} ]]; then
  installed=1
  dpkg_locked dpkg -i "$(package "$native")" || fail "dpkg -i"
  dpkg -L geoconsole >"$scratch/files"
  for program in arcdist vek featchk; do
    grep -qx "/usr/bin/$program" "$scratch/files" || fail "dpkg -L lacks /usr/bin/$program"
    [[ $(man -w "$program") == /usr/share/man/man1/$program.1.gz ]] ||
      fail "man -w $program: $(man -w "$program" 2>&1)"
    python3 "$source/tests/run_cases.py" "/usr/bin/$program" "$source/tests/$program/cases.tsv" ||
      fail "installed $program"
  done
  python3 "$source/tests/doc_examples_test.py" /usr/bin "$source" "$source/README.md" \
    "$source"/docs/*.1 || fail "documented examples from /usr/bin"
  # Debian's own test of the package (debian/tests) as installed above, on this machine: given
  # no package file, autopkgtest sets up no archive of its own and needs no network.
  autopkgtest --no-built-binaries "$scratch/src/" -- null \
    >"$scratch/autopkgtest.log" 2>&1 || { tail -30 "$scratch/autopkgtest.log"; fail "autopkgtest"; }
  grep -qx 'installed-programs *PASS' "$scratch/autopkgtest.log" ||
    { tail -30 "$scratch/autopkgtest.log"; fail "autopkgtest ran no test"; }

  dpkg_locked dpkg -r geoconsole || fail "dpkg -r"
  installed=
  status=$(dpkg-query -W -f='${Status}' geoconsole 2>/dev/null) || status=gone
  [[ $status == gone || $status == *" not-installed" ]] || fail "after dpkg -r: $status"
  # Every file is gone; a folder may stay only where something else keeps it.
  while read -r path; do
    if [[ -d $path && ! -L $path ]]; then
      if [[ -z $(ls -A "$path") ]]; then fail "empty folder left behind: $path"; fi
    elif [[ -e $path || -L $path ]]; then
      fail "left behind: $path"
    fi
  done <"$scratch/files"
fi

# One cross build a run, each of Debian's release architectures in turn by the day of the year
# (GEOCONSOLE_CROSS_ARCH names one): every one is proven within eight days of runs. Its C library
# beside this machine's gives dpkg-shlibdeps the package's dependency.
cross_architectures=(arm64 armel armhf i386 mipsel mips64el ppc64el s390x)
cross=${GEOCONSOLE_CROSS_ARCH:-${cross_architectures[10#$(date +%j) % ${#cross_architectures[@]}]}}
bash "$source/scripts/install-missing.sh" "crossbuild-essential-$cross" "libc6:$cross" ||
  fail "cross-building needs crossbuild-essential-$cross and libc6:$cross"
build_and_check "$cross"

# A source package made after the README's builds packs none of their folders: the cross build
# above left its obj-* (a native build's clean keeps it), and a build from source leaves build/.
(cd "$scratch/src" && cmake -S . -B build -DBUILD_TESTING=OFF && dpkg-buildpackage -us -uc -S) \
  >"$scratch/source.log" 2>&1 || { tail -20 "$scratch/source.log"; fail "dpkg-buildpackage -S"; }
[[ -n $(find "$scratch/src" -maxdepth 1 -name 'obj-*') ]] || fail "no obj-* folder left to pack"
packed=$(tar -tf "$scratch/geoconsole_$version.tar.xz" | grep -E '/(build[^/]*|obj-[^/]*)/' | head -3) || :
[[ -z $packed ]] || fail "the source package holds build folders: $packed"
lintian --allow-root -i -I -E --pedantic "$scratch/geoconsole_${version}_source.changes" \
  >"$scratch/lintian" 2>&1 || :
[[ ! -s $scratch/lintian ]] || { cat "$scratch/lintian"; fail "lintian on the source package"; }

echo "packages pass"
if [[ -n ${skip:-} ]]; then exit 77; fi
