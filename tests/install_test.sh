#!/bin/sh
# Installs the build into a temporary prefix and runs the installed kov on the
# bundled example; builds the .deb and checks its fields and contents, and
# has lintian judge it when lintian is there; checks that both manual pages
# render without a warning and that the installed ones name every option.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/kov bin/lower share/man/man1/kov.1.gz share/man/man1/lower.1.gz \
         share/doc/kov-tools/copyright share/doc/kov-tools/changelog.gz share/doc/kov-tools/guide.md; do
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
# the installed pages, as man shows them, name every option of --help
for page in kov lower; do
    shown=$(MANWIDTH=200 man -l "$tmp/prefix/share/man/man1/$page.1.gz" 2>/dev/null | sed 's/\x08.//g')
    for option in $("$build/$page" --help | grep -o -- '--[a-z-]*'); do
        echo "$shown" | grep -q -- "$option" || fail "man $page does not name $option"
    done
done

(cd "$tmp" && cpack -G DEB -B "$tmp/deb" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$tmp"/deb/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = kov-tools ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "package version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ "$(dpkg-deb -f "$deb" Depends)" = "libc6, libstdc++6, libgcc-s1" ] || fail "depends: $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kov ./usr/bin/lower ./usr/share/man/man1/kov.1.gz ./usr/share/man/man1/lower.1.gz \
         ./usr/share/doc/kov-tools/copyright ./usr/share/doc/kov-tools/changelog.gz ./usr/share/doc/kov-tools/guide.md; do
    echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$tmp/unpacked"
"$tmp/unpacked/usr/bin/kov" "$src/examples/hello.asm" | cmp -s - "$tmp/built.z80" || fail "the packaged kov writes other output"
# lintian: no error, but for the placeholder maintainer address (KOV_MAINTAINER
# unset), which it calls a bogus mail host in the Maintainer field and in the
# changelog that the maintainer signs
if command -v lintian >/dev/null 2>&1; then
    report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')
    allowed='^$'
    dpkg-deb -f "$deb" Maintainer | grep -q '@localhost>' && allowed='^E: kov-tools: bogus-mail-host'
    errors=$(echo "$report" | grep '^E:' | grep -v "$allowed" || true)
    [ -z "$errors" ] || fail "lintian: $errors"
    echo "$report"
else
    echo "lintian not found: the package was not judged"
fi
echo "install, package and manual pages: ok"
