#!/bin/sh
# Installs the build into a temporary prefix and runs the installed kov on the
# bundled example; builds the .deb and checks its fields and contents; checks
# that both manual pages render without a warning.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/kov bin/lower share/man/man1/kov.1 share/man/man1/lower.1; do
    [ -e "$tmp/prefix/$f" ] || fail "not installed: $f"
done
"$tmp/prefix/bin/kov" "$src/examples/hello.asm" >"$tmp/installed.z80"
"$build/kov" "$src/examples/hello.asm" >"$tmp/built.z80"
cmp -s "$tmp/installed.z80" "$tmp/built.z80" || fail "the installed kov writes other output"
grep -q "	LD	A,(IX+2)" "$tmp/installed.z80" || fail "the installed kov did not translate"

for page in kov lower; do
    warnings=$(groff -ww -z -man -t "$src/man/$page.1" 2>&1)
    [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
done

(cd "$tmp" && cpack -G DEB -B "$tmp/deb" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$tmp"/deb/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = kov-tools ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "package version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ "$(dpkg-deb -f "$deb" Depends)" = "libc6, libstdc++6, libgcc-s1" ] || fail "depends: $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kov ./usr/bin/lower ./usr/share/man/man1/kov.1 ./usr/share/man/man1/lower.1; do
    echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$tmp/unpacked"
"$tmp/unpacked/usr/bin/kov" "$src/examples/hello.asm" | cmp -s - "$tmp/built.z80" || fail "the packaged kov writes other output"
echo "install, package and manual pages: ok"
