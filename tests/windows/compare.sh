#!/bin/sh
# kov.exe and lower.exe under wine must write the bytes the Linux build
# writes: every file of the corpus, the test fixtures and the example, with
# LF and with CRLF line ends, with and without -i; standard input, Ctrl-Z
# padding, a missing file, a wildcard argument.
#   compare.sh LINUX_BUILD WINDOWS_BUILD SOURCE_DIR
set -eu
linux=$(cd "$1" && pwd) win=$(cd "$2" && pwd) src=$(cd "$3" && pwd)
if ! command -v wine >/dev/null 2>&1; then
    echo "wine not found: the Windows programs were built but not run"
    exit 0
fi
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$win/wineprefix}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
# The prefix (some 700 MB) is made before anything is compared, and waited
# for. A prefix that cannot run kov.exe is made once more from nothing; when
# that fails too, wine cannot run programs here (a CI run's wine exited with
# 53, 0xC0000135: a DLL not found, as a prefix left half made on a full disk
# gives), which is said with the disk space, and the comparison is not run.
make_prefix() {
    wine wineboot --init >"$tmp/boot.log" 2>&1 || true
    wineserver -w 2>/dev/null || true
}
runs() {
    set +e
    wine "$win/kov.exe" --version >"$tmp/boot.out" 2>"$tmp/boot.err"
    boot_status=$?
    set -e
    [ "$boot_status" = 0 ] && grep -q '^kov ' "$tmp/boot.out"
}
make_prefix
if ! runs; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" 2>/dev/null || true
    make_prefix
    if ! runs; then
        free=$(df -Pm "$(dirname "$WINEPREFIX")" | awk 'NR == 2 { print $4 }')
        echo "wine cannot run kov.exe here (status $boot_status, ${free} MB free beside the" \
             "prefix $WINEPREFIX): the Windows programs were built but not run"
        tail -n 5 "$tmp/boot.err" "$tmp/boot.log" || true
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX" 2>/dev/null || true
        exit 0
    fi
fi
# wine WHAT ARGS...: a Windows program run, its status told when not 0
status_of() {
    what=$1; shift
    set +e; wine "$@"; st=$?; set -e
    [ "$st" = 0 ] || fail "$what: wine exited with status $st"
}
same() {  # same WHAT FILE_A FILE_B
    cmp -s "$2" "$3" || fail "$1: the Windows output differs ($(cmp "$2" "$3" 2>&1 | head -1))"
}

# every source twice: LF and CRLF
mkdir "$tmp/src"
n=0
for f in "$src"/../shared/corpus/i8080/*.asm "$src"/../shared/corpus/z80lib/*.asm \
         "$src"/tests/roundtrip/*.asm "$src"/tests/notes/*.asm "$src"/examples/*.asm; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    tr -d '\r' <"$f" >"$tmp/src/$n.lf.asm"
    sed 's/$/\r/' "$tmp/src/$n.lf.asm" >"$tmp/src/$n.crlf.asm"
done
[ -d "$src/../shared/corpus" ] || echo "corpus $src/../shared/corpus not found: only the fixtures were compared"
files=$(ls "$tmp"/src/*.asm)
printf '\tMOV\tA,M\r\n\tNOP!INX\tH\r\n\032\032\032\032' >"$tmp/padded.asm"

# shellcheck disable=SC2086
for options in "" "-i" "-iwr"; do
    "$linux/kov" $options $files "$tmp/padded.asm" >"$tmp/linux.out" 2>"$tmp/linux.err"
    status_of "kov.exe $options" "$win/kov.exe" $options $files "$tmp/padded.asm" >"$tmp/win.out" 2>"$tmp/win.err"
    same "kov $options ($n sources, LF and CRLF)" "$tmp/linux.out" "$tmp/win.out"
    same "kov $options warnings" "$tmp/linux.err" "$tmp/win.err"
done
# shellcheck disable=SC2086
"$linux/lower" $files >"$tmp/linux.out"
# shellcheck disable=SC2086
status_of "lower.exe" "$win/lower.exe" $files >"$tmp/win.out"
same "lower ($n sources, LF and CRLF)" "$tmp/linux.out" "$tmp/win.out"

for program in kov lower; do
    for f in "$tmp/src/1.crlf.asm" "$tmp/padded.asm"; do
        "$linux/$program" - <"$f" >"$tmp/linux.out"
        status_of "$program.exe -" "$win/$program.exe" - <"$f" >"$tmp/win.out"
        same "$program - (standard input, $(basename "$f"))" "$tmp/linux.out" "$tmp/win.out"
    done
    # a missing file: the message, the banner and the status
    set +e
    "$linux/$program" "$tmp/missing.asm" >"$tmp/linux.out" 2>"$tmp/linux.err"
    linux_status=$?
    wine "$win/$program.exe" "$tmp/missing.asm" >"$tmp/win.out" 2>"$tmp/win.err"
    win_status=$?
    set -e
    same "$program, a missing file: standard output" "$tmp/linux.out" "$tmp/win.out"
    same "$program, a missing file: standard error" "$tmp/linux.err" "$tmp/win.err"
    [ "$linux_status" = "$win_status" ] || fail "$program, a missing file: status $win_status, not $linux_status"
done

# a pipe's input beyond what is kept in memory (set low), kept in a
# temporary file for the second reading
# shellcheck disable=SC2086
cat $files >"$tmp/all.asm"
"$linux/kov" -i - <"$tmp/all.asm" >"$tmp/linux.out"
KOV_KEPT_IN_MEMORY=4096 status_of "kov.exe - (through a temporary file)" "$win/kov.exe" -i - <"$tmp/all.asm" >"$tmp/win.out"
same "kov - (a pipe kept in a temporary file)" "$tmp/linux.out" "$tmp/win.out"

# a wildcard is expanded by the program itself: each file is translated
mkdir "$tmp/wild"
printf '\tMOV\tA,B\r\n' >"$tmp/wild/a.asm"
printf '\tINX\tH\n' >"$tmp/wild/b.asm"
status_of "kov.exe *.asm" "$win/kov.exe" "$tmp/wild/*.asm" >"$tmp/win.out"
"$linux/kov" "$tmp/wild/a.asm" "$tmp/wild/b.asm" >"$tmp/ab.out"
"$linux/kov" "$tmp/wild/b.asm" "$tmp/wild/a.asm" >"$tmp/ba.out"
cmp -s "$tmp/win.out" "$tmp/ab.out" || cmp -s "$tmp/win.out" "$tmp/ba.out" ||
    fail "kov.exe *.asm: not each matching file translated"

[ "$failed" = 0 ] || exit 1
echo "Windows programs under wine: the bytes of the Linux build ($n sources, LF and CRLF)"
