#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root and checks what
# a user gets: the control fields, the programs (run from the unpacked root) and the manual
# pages.
#     package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "want one .deb, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
check_field() {
  [[ $(field "$1") == "$2" ]] || fail "$1 is '$(field "$1")', want '$2'"
}
check_field Package geoconsole
check_field Version "$version"
check_field Section science
check_field Architecture "$(dpkg --print-architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)'"
[[ $(field Description) == *arcdist*vek*featchk* ]] || fail "Description names not all programs"
dpkg-deb -I "$deb" >/dev/null

dpkg -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin man1=$scratch/root/usr/share/man/man1
for program in arcdist vek featchk; do
  [[ -x $bin/$program ]] || fail "no usr/bin/$program"
  cmp "$source/docs/$program.1" "$man1/$program.1" || fail "usr/share/man/man1/$program.1"
done
[[ $(dpkg-deb -c "$deb" | grep -c ' ./usr/share/man/man1/.*\.1$') == 3 ]] ||
  fail "the package holds other manual pages than the three"

# Every shared library the programs load must come in through Depends (a static build loads
# none, ldd says so and fails, and it needs no Depends).
depends=$(field Depends)
libraries=$(ldd "$bin"/* 2>/dev/null | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p' | sort -u) || :
for library in $libraries; do
  # With /lib merged into /usr, dpkg knows a library under one of the two names.
  owner=$( (dpkg -S "$library" || dpkg -S "/usr$library") 2>/dev/null | head -1 | cut -d: -f1) || :
  [[ -n $owner && $depends =~ (^|, )"$owner"( |,|$) ]] ||
    fail "$library (package '$owner') missing from Depends '$depends'"
done

# The unpacked programs are the built ones: same usage text, ending with status 0.
usage() {
  local program=$1 line=$2
  "$bin/$program" </dev/null >"$scratch/got" || fail "$program usage: status $?"
  "$build/$program" </dev/null >"$scratch/built" || :
  cmp "$scratch/built" "$scratch/got" || fail "$program usage differs from the build's"
  grep -qxF "$line"$'\r' "$scratch/got" || fail "$program usage lacks '$line'"
}
usage arcdist " USEAGE: arcdist  latitude@start  longitude@start  lat.@end  long.@end"
usage vek " USEAGE:     VEK  gridzone  easting  northing"

# featchk without a terminal reports to standard output.
mkdir "$scratch/run"
printf '%s\r\n' '"Harbour Bridge, Sydney",151.2107,-33.8523,BR,1932' \
  '"Opera House",151.2153,-33.8568,BLD' '"Fort Denison,151.2255,-33.8548,FT,1857' \
  >"$scratch/run/Vantrel.doc"
printf '%s\r\n' '' 'Quorvex  feature data error test in data file    VANTREL.DOC' '' '' \
  '[2] "Opera House",151.2153,-33.8568,BLD' '    (too few commas   3)' '' \
  '[3] "Fort Denison,151.2255,-33.8548,FT,1857' '    (too few quote marks   1)' '' \
  '[3] "Fort Denison,151.2255,-33.8548,FT,1857' '    (too few commas   0)' '' \
  ' total number of errors:   3' '  features tested:         3' >"$scratch/expected"
(cd "$scratch/run" && setsid -w "$bin/featchk" </dev/null >"$scratch/got") ||
  fail "featchk: status $?"
cmp "$scratch/expected" "$scratch/got" || fail "featchk report"
echo "package $(basename "$deb") passes"
