#!/usr/bin/env bash
# What a whole run of daycount costs beside programs that do next to nothing
# (/bin/true, date) and one that draws the same box (dialog --infobox, where
# installed): the instructions of each run, counted by callgrind, and the
# bytes that reach the terminal for the whole result screen; and the bytes
# of a one-row scroll (the Down key) in the --echoes window beside
# dialog --textbox scrolling the same table.
#
#   bench/run_cost.sh [DAYCOUNT]      (default: build/bench/daycount)
#
# Every program runs in the same small environment (LANG=C.UTF-8, no TZ), so
# the counts repeat from run to run.  daycount's host directory is a scratch
# directory mapped as drive C: (GTPATH=C:\): a host path in GTPATH would make
# /SE list every directory on the way, whose sizes vary from machine to machine.  Terminal runs use
# an 80 x 25 pseudo-terminal (bench/pty_run.py) with TERM=xterm.  Needs
# valgrind and python3; installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
daycount=$(realpath "${1:-$here/../build/bench/daycount}")
pty_run=$here/pty_run.py

for tool in valgrind python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "run_cost.sh: $tool is needed" >&2
        exit 1
    fi
done
if [[ ! -x $daycount ]]; then
    echo "run_cost.sh: no daycount at $daycount (build it first: make bench)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The environment every measured program gets, and nothing else.
plain_env=(env -i PATH=/usr/bin:/bin HOME="$work" TERM=xterm LANG=C.UTF-8)

# A fresh, empty host directory for each daycount run.
fresh_host() {
    rm -rf "$work/host"
    mkdir "$work/host"
}
host=(DAYCOUNT_DRIVE_C="$work/host" 'GTPATH=C:\')

# Splits "NAME=VALUE... COMMAND..." into the variables (in `assignments`)
# and the command (in `command`).
split_run() {
    assignments=()
    while [[ $# -gt 0 && $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
        assignments+=("$1")
        shift
    done
    command=("$@")
}

# Instructions of one run: ir [pty] NAME=VALUE... COMMAND...
# The command gets the plain environment and the variables given; with
# "pty" it runs on a pseudo-terminal.
ir() {
    local on_pty=
    if [[ $1 == pty ]]; then
        on_pty=1
        shift
    fi
    split_run "$@"
    local run=("${plain_env[@]}" "${assignments[@]}"
               valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out"
               --log-file="$work/valgrind.log" "${command[@]}")
    rm -f "$work/callgrind.out"
    # Only the count matters here, not the command's status.
    if [[ -n $on_pty ]]; then
        python3 "$pty_run" "$work/pty.bytes" "${run[@]}" </dev/null >/dev/null 2>&1 || true
    else
        "${run[@]}" </dev/null >/dev/null 2>&1 || true
    fi
    local total
    total=$(awk '/^totals:/ { print $2 }' "$work/callgrind.out" 2>/dev/null || true)
    if [[ -z $total ]]; then
        echo "run_cost.sh: callgrind counted nothing for: ${command[*]}" >&2
        sed 's/^/  /' "$work/valgrind.log" >&2 || true
        exit 1
    fi
    echo "$total"
}

# Bytes a command sends to an 80 x 25 pseudo-terminal:
# bytes NAME=VALUE... COMMAND...
bytes() {
    split_run "$@"
    python3 "$pty_run" "$work/pty.bytes" "${plain_env[@]}" "${assignments[@]}" "${command[@]}" \
        </dev/null >/dev/null 2>&1 || true
    wc -c <"$work/pty.bytes" | tr -d ' '
}

# Bytes a command sends to an 80 x 25 pseudo-terminal for one Down key,
# typed once it waits, before QUIT_KEY ends it:
# down_bytes QUIT_KEY NAME=VALUE... COMMAND...
down_bytes() {
    local quit=$1
    shift
    split_run "$@"
    rm -f "$work/pty.bytes.1"
    python3 "$pty_run" --key '\x1bOB' --key "$quit" "$work/pty.bytes" "${plain_env[@]}" \
        "${assignments[@]}" "${command[@]}" </dev/null >/dev/null 2>&1 || true
    wc -c <"$work/pty.bytes.1" | tr -d ' '
}

have_dialog=
if command -v dialog >/dev/null; then
    have_dialog=1
fi
dialog_text='Calender Date\nMonday  12-25-1995\n\nNetmail Day\n3280'

fresh_host
dc_text=$(ir "${host[@]}" DAYCOUNT_CONSOLE=text "$daycount" 12-25-95)
fresh_host
dc_se=$(ir "${host[@]}" DAYCOUNT_CONSOLE=text "$daycount" /SE)
fresh_host
dc_tty=$(ir pty "${host[@]}" "$daycount")
dc_print=$(ir "$daycount" --print)
date_ir=$(ir date)
true_ir=$(ir /bin/true)
dialog_ir=
if [[ -n $have_dialog ]]; then
    dialog_ir=$(ir pty dialog --infobox "$dialog_text" 8 34)
fi

fresh_host
dc_bytes=$(bytes "${host[@]}" DAYCOUNT_CONSOLE=tty "$daycount" 12-25-95)
dialog_bytes=
if [[ -n $have_dialog ]]; then
    dialog_bytes=$(bytes dialog --infobox "$dialog_text" 8 34)
fi

# 40 echoes, two days apart, for the --echoes window and, as its table, for
# dialog --textbox in a box of the window's size.
fresh_host
mkdir "$work/host/MAILIN"
for i in $(seq 0 39); do
    : >"$work/host/MAILIN/F$(printf %04d $((3646 - 2 * i)))1$(printf %02d "$i").E01"
done
"${plain_env[@]}" "${host[@]}" "$daycount" --echoes >"$work/echoes.txt"
dc_down=$(down_bytes q "${host[@]}" "$daycount" --echoes)
dialog_down=
if [[ -n $have_dialog ]]; then
    dialog_down=$(down_bytes '\r' dialog --textbox "$work/echoes.txt" 23 62)
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict RATIO LIMIT: "met" when RATIO <= LIMIT
verdict() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l ? "met" : "MISSED") }'; }

echo
echo "Whole runs: instructions (callgrind Ir)"
printf '  %-40s %12s\n' "daycount 12-25-95, text console" "$dc_text" \
    "daycount /SE, text console" "$dc_se" \
    "daycount, tty console on a pty" "$dc_tty" \
    "daycount --print (no screen)" "$dc_print" \
    "date" "$date_ir" \
    "/bin/true" "$true_ir"
if [[ -n $have_dialog ]]; then
    printf '  %-40s %12s\n' "dialog --infobox 8 x 34 on a pty" "$dialog_ir"
else
    echo "  dialog: not installed"
fi

echo
printf '  %-34s %8s %8s %8s\n' "ratio" "/date" "/true" "/dialog"
for row in "daycount 12-25-95 (text)|$dc_text" "daycount /SE (text)|$dc_se" \
    "daycount (tty)|$dc_tty" "daycount --print|$dc_print"; do
    name=${row%|*}
    count=${row#*|}
    dialog_ratio=-
    if [[ -n $have_dialog ]]; then
        dialog_ratio=$(ratio "$count" "$dialog_ir")
    fi
    printf '  %-34s %8s %8s %8s\n' "$name" "$(ratio "$count" "$date_ir")" \
        "$(ratio "$count" "$true_ir")" "$dialog_ratio"
done

echo
echo "Targets for daycount 12-25-95 (text console)"
r=$(ratio "$dc_text" "$true_ir")
printf '  %-40s %6s  %s\n' "at most 1.3 x /bin/true" "$r" "$(verdict "$r" 1.3)"
r=$(ratio "$dc_text" "$date_ir")
printf '  %-40s %6s  %s\n' "about 0.5 x date (at most 0.55)" "$r" "$(verdict "$r" 0.55)"
if [[ -n $have_dialog ]]; then
    r=$(ratio "$dc_text" "$dialog_ir")
    printf '  %-40s %6s  %s\n' "at most 0.1 x dialog --infobox" "$r" "$(verdict "$r" 0.1)"
else
    echo "  at most 0.1 x dialog --infobox: dialog: not installed"
fi

r=$(ratio "$dc_print" "$dc_text")
printf '  %-40s %6s  %s\n' "--print at most a windowed run" "$r" "$(verdict "$r" 1)"

echo
echo "Bytes to the terminal (80 x 25, TERM=xterm)"
printf '  %-40s %12s\n' "daycount 12-25-95, the result screen" "$dc_bytes"
if [[ -n $have_dialog ]]; then
    printf '  %-40s %12s\n' "dialog --infobox 8 x 34" "$dialog_bytes"
fi
printf '  %-40s %12s\n' "daycount --echoes, one Down" "$dc_down"
if [[ -n $have_dialog ]]; then
    printf '  %-40s %12s\n' "dialog --textbox 23 x 62, one Down" "$dialog_down"
else
    echo "  dialog: not installed"
fi

echo
echo "Targets for the bytes"
if [[ -n $have_dialog ]]; then
    r=$(ratio "$dc_bytes" "$dialog_bytes")
    printf '  %-40s %6s  %s\n' "result screen at most 0.5 x dialog's" "$r" "$(verdict "$r" 0.5)"
    r=$(ratio "$dc_down" "$dialog_down")
    printf '  %-40s %6s  %s\n' "one Down at most 1 x dialog's" "$r" "$(verdict "$r" 1)"
else
    echo "  beside dialog: dialog: not installed"
fi
