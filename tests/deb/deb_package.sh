#!/usr/bin/env bash
# The Debian package as a user meets it: CPack makes horolan_VERSION_amd64.deb from this build,
# and it holds what the package promises. It is installed with dpkg into a clean root that holds
# only the packages its Depends name (and what they need in turn, with a shell and ldconfig for
# its scripts), copied from this machine's installed packages and registered there, so that a
# Depends that leaves a library out fails the install or the run. Inside that root (chroot) the
# installed designer renders a form with the installed package, and removing the package
# leaves none of its files behind.
# Usage: deb_package.sh BUILD_DIR VERSION FORM
set -euo pipefail
build=$1
version=$2
form=$3
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a clean root needs chroot, which needs root"
  exit 77
fi
work=$(mktemp -d)
root="$work/root"
# The root's /proc goes before anything is removed, and nothing is removed across a mount.
trap 'status=$?; umount "$root/proc" 2>/dev/null || true; rm -rf --one-file-system "$work"; exit $status' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

arch=$(dpkg --print-architecture)
deb="$work/out/horolan_${version}_${arch}.deb"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail_now "cpack fails: $(cat "$work/cpack.log")"
[ -f "$deb" ] || fail_now "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# What the package holds.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/designer /usr/lib/libvcl30.so /usr/lib/libvcl30_x11.so \
            /usr/lib/horolan/Horolan.dpl \
            /usr/include/horolan/Horlan.hpp /usr/include/horolan/vcl/Forms.hpp \
            /usr/lib/cmake/Horolan/HorolanConfig.cmake \
            /usr/lib/pkgconfig/horolan.pc /usr/share/man/man1/designer.1 \
            /usr/share/bash-completion/completions/designer; do
  grep -q "^$file\$" "$work/contents" || fail_now "the package holds no $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
names() {  # the package names of a Depends field, the first of each set of alternatives
  tr ',' '\n' | sed -E 's/\|.*//; s/\(.*\)//; s/:any//; s/[[:space:]]//g' | sed '/^$/d'
}
# The desktop's libraries are the module's, which dpkg-shlibdeps reads as it reads the platform.
for needed in libc6 libstdc++6 libcairo2 libxcb1; do
  names <<<"$depends" | grep -qxF "$needed" || fail_now "Depends ($depends) does not name $needed"
done

# The root: the packages Depends names and all they depend on, as this machine has them.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp" "$root/etc"
for dir in bin lib lib64 sbin; do
  if [ -L "/$dir" ]; then  # a merged /usr, as this machine has it
    mkdir -p "$root/$(readlink "/$dir")"
    ln -s "$(readlink "/$dir")" "$root/$dir"
  fi
done
: >"$root/var/lib/dpkg/status"
queue=$(names <<<"$depends")$'\n'dash$'\n'libc-bin
declare -A taken=()
while [ -n "$queue" ]; do
  package=$(head -n1 <<<"$queue")
  queue=$(tail -n +2 <<<"$queue")
  [ -z "${taken[$package]:-}" ] || continue
  taken[$package]=1
  # This machine may have a package for more than one architecture (i386 for wine).
  if dpkg-query -s "$package:$arch" >/dev/null 2>&1; then
    package=$package:$arch
  fi
  dpkg-query -s "$package" >>"$root/var/lib/dpkg/status" 2>/dev/null ||
    fail_now "Depends names $package, which this machine does not have"
  echo >>"$root/var/lib/dpkg/status"
  for list in "/var/lib/dpkg/info/$package.list" "/var/lib/dpkg/info/${package%:*}.list"; do
    if [ -f "$list" ]; then
      cp "$list" "$root/var/lib/dpkg/info/"
      break
    fi
  done
  dpkg-query -L "$package" | while IFS= read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ] || [ -L "$path" ]; then
      cp -a --parents "$path" "$root" 2>/dev/null || true
    fi
  done
  more=$(dpkg-query -W -f='${Pre-Depends}, ${Depends}' "$package" | names)
  queue=$queue$'\n'$more
  queue=$(sed '/^$/d' <<<"$queue")
done
ln -sf dash "$root/usr/bin/sh"
cp "$form" "$root/tmp/clock.dfm"

dpkg --root="$root" -i "$deb" >"$work/dpkg.log" 2>&1 ||
  fail_now "dpkg -i into the clean root fails: $(cat "$work/dpkg.log")"
status=$(dpkg --root="$root" -s horolan | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || fail_now "after the install horolan is '$status'"

# The installed designer, with only the root's libraries, opens the installed package, which
# it finds beside itself through /proc as on any system, and loads what it checked of it.
mkdir "$root/proc"
if ! mount -t proc proc "$root/proc" 2>"$work/mount.err"; then
  echo "SKIP: no /proc can be mounted in the clean root: $(cat "$work/mount.err")"
  exit 77
fi
out=$(HOROLAN_FAKE_NOW=2027-03-05T14:07:00 LD_DEBUG=files chroot "$root" /usr/bin/designer render \
      /tmp/clock.dfm 2>"$work/designer.err") ||
  fail_now "designer render fails: $(grep -v '^ *[0-9]*:' "$work/designer.err")"
[ "$out" = "Horolan1: 5 March, 2027  02:07 pm" ] || fail_now "designer render prints '$out'"
# The loader opens the bytes the designer checked, held under /proc/self/fd.
grep -q "file=/proc/self/fd/[0-9]* .*dynamically loaded" "$work/designer.err" ||
  fail_now "the designer did not load the package it checked"
umount "$root/proc"

dpkg --root="$root" -P horolan >"$work/purge.log" 2>&1 ||
  fail_now "dpkg -P fails: $(cat "$work/purge.log")"
left=$(grep -v '/$' "$work/contents" | while IFS= read -r file; do
  [ ! -e "$root$file" ] || echo "$file"
done)
[ -z "$left" ] || fail_now "the removal left: $left"
! dpkg --root="$root" -s horolan >/dev/null 2>&1 || fail_now "horolan is still known after the purge"
echo "PASS: $(basename "$deb"), Depends: $depends"
