#!/usr/bin/env bash
# Installs those of the named Debian packages that are not installed yet. NAME:ARCH names the
# package of another architecture (multiarch); that architecture is added to dpkg first.
#
#   scripts/install-missing.sh PACKAGE...
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  # A package installed for two architectures is the same version in both: the foreign one takes
  # the version installed here, where the archive still has it, rather than upgrading this one.
  native=$(dpkg --print-architecture)
  pinned=()
  for package in "${missing[@]}"; do
    arch=${package#*:}
    if [[ $package == *:* && $arch != "$native" ]]; then
      dpkg --print-foreign-architectures | grep -qx "$arch" || "${sudo[@]}" dpkg --add-architecture "$arch"
      version=$(dpkg-query -W -f='${Version}' "${package%:*}:$native" 2>/dev/null) && package+="=$version"
    fi
    pinned+=("$package")
  done
  # Another install under way (a second build of this project, say) is waited for, not failed on.
  wait_lock=(-o DPkg::Lock::Timeout=900)
  "${sudo[@]}" apt-get "${wait_lock[@]}" update -qq
  install() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq "$@" >/dev/null
  }
  install "${pinned[@]}" 2>/dev/null || install "${missing[@]}"
fi
