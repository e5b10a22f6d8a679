#!/usr/bin/env bash
# Unattended-install benchmark under Wine: our installer against an NSIS
# installer of the same files, side by side in one run.
#
#   scripts/bench-install.sh            (RUNS=3 by default)
#
# Two corpora, made deterministically from this machine's files into
# build/bench-corpora/: "small" (2,000 small headers from /usr/include) and
# "big" (about 100 MiB of shared libraries and programs), plus "one" (a
# single tiny file: the fixed cost of a run). For each corpus it builds our
# installer (ostrivane build) and an NSIS installer (makensis, zlib), runs
# each RUNS times under a Wine prefix of its own in build/bench-install/wine
# (ours with /a /d:DIR, NSIS with /S /D=DIR, in alternating rounds, the
# target folder and uninstall key removed before every run), checks that the
# installed tree equals the corpus, and prints a table of medians. A second
# table says where the time goes: CPU of the installer process and of the
# wineserver, and our run split into fixed cost, file writing (an installer
# with stored blocks) and decompression. The table is also written to
# build/bench-install/results.txt.
#
# Time: wall clock from the start of `wine PROGRAM` to its exit, which
# includes Wine's loading of the process (reported: a program that only
# starts and exits).
# Memory: peak resident set of that process as /usr/bin/time reports it
# (ru_maxrss; Wine runs the program in the process it starts, so this is the
# installer's own peak, Wine's loaded libraries included).
#
# Environment: RUNS (repetitions, default 3), OSTRIVANE and OSTRIVANE_STUB
# (tool and stub to use; default: built here in build/bench and build/win32),
# NSIS_COMPRESSOR (default zlib; e.g. "/SOLID lzma"), BENCH_KEEP_WINE=1 keeps
# the harness running afterwards. Nothing is asserted: the script reports.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/bench-install
corpora=$root/build/bench-corpora
wine_dir=$out/wine
logs=$out/logs
runs=${RUNS:-3}
nsis_compressor=${NSIS_COMPRESSOR:-zlib}

# Corpus sizes.
small_count=2000
small_max_bytes=16384
big_lib_bytes=$((60 * 1048576))
big_bin_bytes=$((40 * 1048576))
big_max_file=$((20 * 1048576))

# Product names: the uninstall keys removed before each run carry them.
ours_product_prefix="Ostrivane Bench"
nsis_key_prefix='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NSIS Bench'
ours_key_prefix='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrivane Bench'

say() { printf '%s\n' "bench-install: $*" >&2; }
die() { say "$*"; exit 1; }

mkdir -p "$out" "$corpora" "$logs"

# --- Tools ----------------------------------------------------------------

ensure_nsis() {
    command -v makensis >/dev/null && return
    say "installing nsis"
    local sudo=
    [[ $(id -u) == 0 ]] || sudo=sudo
    $sudo apt-get install -y nsis >"$logs/apt.log" 2>&1 ||
        { $sudo apt-get update >>"$logs/apt.log" 2>&1 && $sudo apt-get install -y nsis >>"$logs/apt.log" 2>&1; } ||
        die "apt-get install nsis failed (see $logs/apt.log)"
}

# Builds one target of a preset incrementally (configuring once).
build_target() { # preset target
    local dir=$root/build/$1
    if [[ ! -f $dir/CMakeCache.txt ]]; then
        (cd "$root" && cmake --preset "$1") >"$logs/configure-$1.log" 2>&1 ||
            die "cmake --preset $1 failed (see $logs/configure-$1.log)"
    fi
    cmake --build "$dir" --target "$2" >"$logs/build-$1.log" 2>&1 ||
        die "building $2 failed (see $logs/build-$1.log)"
}

ensure_tools() {
    ensure_nsis
    if [[ -z ${OSTRIVANE:-} ]]; then
        say "building the ostrivane tool (preset bench)"
        build_target bench ostrivane
        OSTRIVANE=$root/build/bench/builder/ostrivane
    fi
    if [[ -z ${OSTRIVANE_STUB:-} ]]; then
        say "building the installer stub (preset win32)"
        build_target win32 ostrivane_stub
        OSTRIVANE_STUB=$root/build/win32/stub.exe
    fi
    [[ -x $OSTRIVANE ]] || die "no ostrivane tool at $OSTRIVANE"
    [[ -f $OSTRIVANE_STUB ]] || die "no stub at $OSTRIVANE_STUB"
    # A program that exits at once: what Wine alone costs per process.
    if [[ ! -f $out/noop.exe ]]; then
        printf 'int main(void) { return 0; }\n' >"$out/noop.c"
        i686-w64-mingw32-gcc -Os -s -mwindows -o "$out/noop.exe" "$out/noop.c"
    fi
}

# --- Corpora --------------------------------------------------------------

# Keeps paths that every installer and Windows accept unchanged: plain
# characters, no leading dot, no trailing dot, no device names, short
# enough, and unique when case is ignored (the first in sorted order wins).
portable_paths() {
    LC_ALL=C grep -E '^([A-Za-z0-9_+-][A-Za-z0-9._+-]*[A-Za-z0-9_+-]/)*[A-Za-z0-9_+-]([A-Za-z0-9._+-]*[A-Za-z0-9_+-])?$' |
        LC_ALL=C grep -v -i -E '(^|/)(con|prn|aux|nul|com[0-9]|lpt[0-9])(\.[^/]*)?(/|$)' |
        awk 'length($0) <= 150 { k = tolower($0); if (!(k in seen)) { seen[k] = 1; print } }'
}

# Regular readable files of a folder, as "path<TAB>size", sorted.
listing() { # folder find-arguments...
    local dir=$1
    shift
    (cd "$dir" && find . "$@" -type f -readable -printf '%P\t%s\n') | LC_ALL=C sort
}

# Copies the listed files (relative to FROM) into TO, keeping times, unless
# TO was last made from the same list (kept beside the corpora as NAME.list).
materialise() { # name list from to
    local stamp=$corpora/$1.list list=$2 from=$3 to=$4
    if [[ -f $stamp && -d $to ]] && cmp -s "$list" "$stamp"; then
        return
    fi
    rm -rf "$to" "$stamp"
    mkdir -p "$to"
    tar -C "$from" -cf - --no-recursion -T "$list" | tar -C "$to" -xf - --no-same-owner
    chmod -R u+rwX "$to"
    cp "$list" "$stamp"
}

# Takes names from "name<TAB>size" lines until the sizes reach BYTES.
take_bytes() { # bytes
    awk -F '\t' -v want="$1" 'total < want { print $1; total += $2 }'
}

make_corpora() {
    local tmp=$out/lists
    mkdir -p "$tmp"
    listing /usr/include -size -"$small_max_bytes"c | cut -f1 | portable_paths |
        awk -v n="$small_count" 'NR <= n' >"$tmp/small.list"
    [[ $(wc -l <"$tmp/small.list") == "$small_count" ]] || die "fewer than $small_count files in /usr/include"
    materialise small "$tmp/small.list" /usr/include "$corpora/small"

    listing /usr/lib/x86_64-linux-gnu -maxdepth 1 -name '*.so*' -size -"$big_max_file"c >"$tmp/lib.all"
    listing /usr/bin -maxdepth 1 -size -"$big_max_file"c >"$tmp/bin.all"
    for part in lib bin; do
        local keep bytes from
        [[ $part == lib ]] && bytes=$big_lib_bytes from=/usr/lib/x86_64-linux-gnu || bytes=$big_bin_bytes from=/usr/bin
        keep=$(cut -f1 "$tmp/$part.all" | portable_paths)
        LC_ALL=C join -t $'\t' <(printf '%s\n' "$keep" | LC_ALL=C sort) "$tmp/$part.all" | take_bytes "$bytes" >"$tmp/big-$part.list"
        materialise "big-$part" "$tmp/big-$part.list" "$from" "$corpora/big/$part"
    done

    # One tiny file with a fixed time: the fixed cost of a run.
    mkdir -p "$corpora/one"
    printf 'benchmark\n' >"$corpora/one/one.txt"
    touch -d '2020-01-01 00:00:00 UTC' "$corpora/one/one.txt"
}


# --- Installers -----------------------------------------------------------

write_project() { # corpus
    local c=$1
    cat >"$out/ours-$c.toml" <<EOF
# Benchmark installer: every file of the corpus below the installation folder.
[product]
name = "$ours_product_prefix $c"
version = "1.0"
publisher = "Ostrivane Bench"
install_folder = "Ostrivane Bench\\\\$c"

# The uninstaller copy, as the NSIS installer writes its uninstaller.
[uninstall]
file_name = "Uninstall.exe"

[[file]]
source = "\${corpus}/**"
EOF
    # Same product without block compression: splits the time between
    # decompressing and writing files.
    sed -e "s/^name = .*/name = \"$ours_product_prefix $c stored\"/" "$out/ours-$c.toml" >"$out/ours-$c-stored.toml"
    printf '\n[flags]\ncompressed = false\n' >>"$out/ours-$c-stored.toml"
}

write_nsi() { # corpus
    local c=$1
    cat >"$out/nsis-$c.nsi" <<EOF
; Benchmark installer: every file of the corpus below the installation
; folder, an uninstaller and its entry in the list of installed programs.
Unicode true
SetCompressor $nsis_compressor
Name "NSIS Bench $c"
OutFile "\${OUTFILE}"
InstallDir "\$PROGRAMFILES\\NSIS Bench\\$c"
RequestExecutionLevel admin
!define UNINST_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NSIS Bench $c"

Section
  SetOutPath "\$INSTDIR"
  File /r "\${CORPUS}/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKLM "\${UNINST_KEY}" "DisplayName" "NSIS Bench $c"
  WriteRegStr HKLM "\${UNINST_KEY}" "UninstallString" '"\$INSTDIR\\uninstall.exe"'
SectionEnd

Section "Uninstall"
  RMDir /r "\$INSTDIR"
  DeleteRegKey HKLM "\${UNINST_KEY}"
SectionEnd
EOF
}

build_installers() { # corpus
    local c=$1
    write_project "$c"
    write_nsi "$c"
    local variants=("ours-$c")
    [[ $c == one ]] || variants+=("ours-$c-stored")
    for p in "${variants[@]}"; do
        "$OSTRIVANE" build "$out/$p.toml" -D corpus="$corpora/$c" --stub "$OSTRIVANE_STUB" \
            -o "$out/$p.exe" >"$logs/build-$p.log" 2>&1 || die "ostrivane build $p failed (see $logs/build-$p.log)"
    done
    makensis -V2 -DCORPUS="$corpora/$c" -DOUTFILE="$out/nsis-$c.exe" "$out/nsis-$c.nsi" \
        >"$logs/build-nsis-$c.log" 2>&1 || die "makensis $c failed (see $logs/build-nsis-$c.log)"
}

# --- Runs -----------------------------------------------------------------

start_wine() {
    "$root/scripts/wine-harness.sh" start "$wine_dir" >"$logs/harness.log" 2>&1 ||
        die "wine harness did not start (see $logs/harness.log)"
    # shellcheck disable=SC1091
    source "$wine_dir/env"
    drive_c=$WINEPREFIX/drive_c
    wineserver_pid=$(<"$wine_dir/wineserver.pid")
}

stop_wine() {
    [[ ${BENCH_KEEP_WINE:-0} == 1 ]] || "$root/scripts/wine-harness.sh" stop "$wine_dir" >>"$logs/harness.log" 2>&1 || true
}

# CPU seconds the prefix's wineserver has used so far: the share of the work
# that Wine does on the program's behalf in its server (handles, path look-ups).
wineserver_cpu() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$wineserver_pid/stat"
}

# Runs one installer once into C:\bench\NAME after removing what an earlier
# run left. Appends to $logs/NAME.results one line:
#   wall-seconds peak-KiB exit-code process-CPU-seconds wineserver-CPU-seconds
run_once() { # name uninstall-key program arguments...
    local name=$1 key=$2
    shift 2
    rm -rf "$drive_c/bench/$name"
    # Both installers are 32-bit programs: their keys are in the 32-bit view.
    [[ -z $key ]] || wine reg delete "$key" /reg:32 /f >"$logs/reg.log" 2>&1 || true
    local t0 t1 s0 s1 rc=0
    s0=$(wineserver_cpu)
    t0=$EPOCHREALTIME
    /usr/bin/time -f '%M %U %S' -o "$logs/$name.time" wine "$@" >"$logs/$name.out" 2>&1 </dev/null || rc=$?
    t1=$EPOCHREALTIME
    s1=$(wineserver_cpu)
    tail -n 1 "$logs/$name.time" |
        awk -v a="$t0" -v b="$t1" -v r="$rc" -v s0="$s0" -v s1="$s1" \
            '{ printf "%.3f %d %d %.2f %.2f\n", b - a, $1, r, $2 + $3, s1 - s0 }' >>"$logs/$name.results"
}

run_ours() { # name product-suffix
    run_once "$1" "$ours_key_prefix $2" "$out/$1.exe" /a "/d:C:\\bench\\$1"
}
run_nsis() { # name product-suffix
    run_once "$1" "$nsis_key_prefix $2" "$out/$1.exe" /S "/D=C:\\bench\\$1"
}

# Median of one column of a results file.
median() { # name column
    awk -v c="$2" '{ print $c }' "$logs/$1.results" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The installed tree must equal the corpus (installer's own files aside).
check_tree() { # name corpus
    if diff -rq -x Uninstall.DAT -x Install.LOG -x Uninstall.exe -x uninstall.exe "$corpora/$2" "$drive_c/bench/$1" >"$logs/$1.diff" 2>&1; then
        echo "tree ok"
    else
        echo "tree DIFFERS (see $logs/$1.diff)"
    fi
}

exit_codes() { awk '{ printf "%s%s", sep, $3; sep = "," }' "$logs/$1.results"; }

# Every variant once per round, rounds alternating, so that drift in the
# machine's load spreads over all of them alike.
run_all() {
    local i c
    rm -f "$logs"/*.results
    for ((i = 1; i <= runs; i++)); do
        say "round $i of $runs"
        run_once noop "" "$out/noop.exe"
        for c in "${corpus_names[@]}"; do
            run_ours "ours-$c" "$c"
            run_nsis "nsis-$c" "$c"
            [[ $c == one ]] || run_ours "ours-$c-stored" "$c stored"
        done
    done
    for c in "${corpus_names[@]}"; do
        check_ours[$c]=$(check_tree "ours-$c" "$c")
        check_nsis[$c]=$(check_tree "nsis-$c" "$c")
    done
}

# --- Report ---------------------------------------------------------------

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

report() {
    local c
    echo
    echo "Unattended install under $(wine --version 2>/dev/null), median of $runs runs; NSIS $(makensis -VERSION) ($nsis_compressor)"
    printf '%-6s %5s %6s | %-15s | %-15s %-20s | %-13s\n' corpus files MiB "installer MiB" "install s" "ratio ours/NSIS" "peak RSS MiB"
    printf '%-6s %5s %6s | %-15s | %-15s %-20s | %-13s\n' "" "" "" "ours / NSIS" "ours / NSIS" "" "ours / NSIS"
    for c in "${corpus_names[@]}"; do
        local to tn verdict
        to=$(median "ours-$c" 1)
        tn=$(median "nsis-$c" 1)
        verdict=$(awk -v a="$to" -v b="$tn" 'BEGIN { printf "%.2f ", a / b; if (a <= b) printf "(%.2fx faster)", b / a; else printf "(%.2fx slower)", a / b }')
        printf '%-6s %5s %6s | %6s / %-6s | %6s / %-6s %-20s | %5s / %-5s\n' "$c" \
            "$(find "$corpora/$c" -type f | wc -l)" "$(mib "$(du -sb "$corpora/$c" | cut -f1)")" \
            "$(mib "$(stat -c %s "$out/ours-$c.exe")")" "$(mib "$(stat -c %s "$out/nsis-$c.exe")")" \
            "$to" "$tn" "$verdict" "$(kib_to_mib "$(median "ours-$c" 2)")" "$(kib_to_mib "$(median "nsis-$c" 2)")"
    done
    echo "(\"one\" is a single 10-byte file: the fixed cost of an installer run.)"
    echo
    echo "Where the time goes (medians, seconds). CPU: the installer process (user+sys) and the"
    echo "prefix's wineserver. Our split: fixed = the one-file run; writing = stored-block run minus"
    echo "fixed; decompression = default run minus stored-block run. A Wine process that only"
    echo "starts and exits takes $(median noop 1) s."
    printf '%-6s | %-13s | %-13s | %-13s | %7s %8s %14s\n' corpus "wall" "process CPU" "server CPU" fixed writing decompression
    printf '%-6s | %-13s | %-13s | %-13s |\n' "" "ours / NSIS" "ours / NSIS" "ours / NSIS"
    for c in "${corpus_names[@]}"; do
        local fixed stored=- writing=- decomp=-
        fixed=$(median ours-one 1)
        if [[ $c != one ]]; then
            stored=$(median "ours-$c-stored" 1)
            writing=$(minus "$stored" "$fixed")
            decomp=$(minus "$(median "ours-$c" 1)" "$stored")
        fi
        printf '%-6s | %5s / %-5s | %5s / %-5s | %5s / %-5s | %7s %8s %14s\n' "$c" \
            "$(median "ours-$c" 1)" "$(median "nsis-$c" 1)" "$(median "ours-$c" 4)" "$(median "nsis-$c" 4)" \
            "$(median "ours-$c" 5)" "$(median "nsis-$c" 5)" "$fixed" "$writing" "$decomp"
    done
    echo
    echo "Checks (installed tree against the corpus; exit codes: ours ends with 1, NSIS with 0):"
    for c in "${corpus_names[@]}"; do
        printf '  %-6s ours %s, codes %s; NSIS %s, codes %s\n' "$c" \
            "${check_ours[$c]}" "$(exit_codes "ours-$c")" "${check_nsis[$c]}" "$(exit_codes "nsis-$c")"
    done
    echo "Raw runs (wall s, peak KiB, exit code, process CPU s, server CPU s): $logs/*.results"
}

main() {
    corpus_names=(small big one)
    declare -gA check_ours check_nsis
    ensure_tools
    say "making corpora in $corpora"
    make_corpora
    for c in "${corpus_names[@]}"; do
        say "building installers for $c"
        build_installers "$c"
    done
    say "starting Wine (prefix in $wine_dir)"
    start_wine
    trap stop_wine EXIT
    run_all
    report | tee "$out/results.txt"
}

main "$@"
