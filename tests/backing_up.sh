#!/bin/sh
# flex -b on both rule tables: lower never backs up, and kov's states that
# back up stay at or below the count written here (each backing-up state
# costs kov bookkeeping on every byte; the TDL rules' ones, 99 of them, only in
# TDL input, whose start condition alone reaches them).  Usage: backing_up.sh FLEX SOURCE_DIR
set -eu
flex=$1 src=$2
kov_most=320
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$flex" -b -o /dev/null "$src/lower/lower.l"
if [ "$(head -1 lex.backup)" != "No backing up." ]; then
    echo "FAIL lower backs up:"; head -20 lex.backup; exit 1
fi
status=0
for flags in "" -i; do
    "$flex" -b $flags -o /dev/null "$src/translator/kov.l"
    n=$(grep -c '^State #' lex.backup || true)
    echo "kov ${flags:-as written}: $n backing-up states (at most $kov_most)"
    [ "$n" -le "$kov_most" ] || { echo "FAIL kov backs up in more states"; status=1; }
done
echo "lower: no backing up"
exit $status
