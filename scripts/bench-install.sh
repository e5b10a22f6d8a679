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
# installed tree equals the corpus after every install, and prints a table of
# medians. A second table says where the time goes: CPU of the installer
# process and of the wineserver, and our run split into fixed cost, file
# writing (an installer with stored blocks) and decompression.
#
# Each install round is followed by an unattended uninstall: ours through the
# "QuietUninstallString" of its uninstall key, NSIS's through its uninstaller
# with /S and _?=DIR (in place: without it the uninstaller re-runs a copy of
# itself from the temporary folder and exits at once, which cannot be timed).
# A small launcher starts the command line with CreateProcess and times the
# uninstaller process inside Wine, and for ours also the moment the folder is
# gone (our "delunins" batch removes the uninstaller and the folders a few
# seconds after its exit). What the uninstall left (folder, files, key) is
# recorded for every round; native `rm -rf` of a copy of each corpus gives a
# reference. All tables are also written to build/bench-install/results.txt.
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
    write_launcher
    write_delete_loop
    local p
    for p in launch delete-loop; do
        if [[ ! -f $out/$p.exe || $out/$p.c -nt $out/$p.exe ]]; then
            i686-w64-mingw32-gcc -O2 -s -mconsole -o "$out/$p.exe" "$out/$p.c" ||
                die "building $p.exe failed"
        fi
    done
}

# Keeps NAME.c when the text is unchanged, so that it is not rebuilt.
write_source() { # name (text on standard input)
    local tmp=$out/$1.c.new
    cat >"$tmp"
    if cmp -s "$tmp" "$out/$1.c"; then rm -f "$tmp"; else mv "$tmp" "$out/$1.c"; fi
}

# The floor under Wine for removing a corpus: a program that calls only
# DeleteFileA for each listed file (the list read before the clock starts)
# and prints the seconds of that loop.
write_delete_loop() {
    write_source delete-loop <<'EOF'
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    static char names[8192][300];
    int count = 0;
    FILE* list = argc > 1 ? fopen(argv[1], "r") : NULL;
    if (list == NULL) return 2;
    while (count < 8192 && fgets(names[count], sizeof names[count], list)) {
        names[count][strcspn(names[count], "\r\n")] = 0;
        ++count;
    }
    fclose(list);
    LARGE_INTEGER hz, t0, t1;
    QueryPerformanceFrequency(&hz);
    QueryPerformanceCounter(&t0);
    int failed = 0;
    for (int i = 0; i < count; ++i) failed += !DeleteFileA(names[i]);
    QueryPerformanceCounter(&t1);
    printf("%.3f %d\n", (double)(t1.QuadPart - t0.QuadPart) / (double)hz.QuadPart, failed);
    return 0;
}
EOF
}

# Starts a registered uninstall command the way the list of installed
# programs does (CreateProcess with the whole command line, so its quoting
# reaches the uninstaller unchanged) and times it from inside Wine: from
# CreateProcess to the uninstaller's exit, then, when asked, on to the moment
# a folder is gone. The command comes in BENCH_COMMAND, the folder in
# BENCH_GONE (unset: don't wait). Prints "seconds exit-code gone-seconds"
# (gone-seconds -1: still there after a minute).
write_launcher() {
    write_source launch <<'EOF'
#include <windows.h>
#include <stdio.h>

static double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER hz) {
    return (double)(to.QuadPart - from.QuadPart) / (double)hz.QuadPart;
}

int main(void) {
    static char command[32768], gone[MAX_PATH];
    if (!GetEnvironmentVariableA("BENCH_COMMAND", command, sizeof command)) return 2;
    if (!GetEnvironmentVariableA("BENCH_GONE", gone, sizeof gone)) gone[0] = 0;
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    LARGE_INTEGER hz, t0, t1, t2;
    QueryPerformanceFrequency(&hz);
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &si, &pi)) return 3;
    /* A box that an unattended run should not show would wait for ever. */
    DWORD code = 259;
    if (WaitForSingleObject(pi.hProcess, 300000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 259);
    else GetExitCodeProcess(pi.hProcess, &code);
    QueryPerformanceCounter(&t1);
    double goneSeconds = 0;
    if (gone[0]) {
        goneSeconds = -1;
        for (int i = 0; i < 6000; ++i) {
            if (GetFileAttributesA(gone) == INVALID_FILE_ATTRIBUTES) {
                QueryPerformanceCounter(&t2);
                goneSeconds = Seconds(t0, t2, hz);
                break;
            }
            Sleep(10);
        }
    }
    printf("%.3f %lu %.3f\n", Seconds(t0, t1, hz), (unsigned long)code, goneSeconds);
    return 0;
}
EOF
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
# Checked after every install round, before the uninstall removes it.
check_tree() { # name corpus
    if diff -rq -x Uninstall.DAT -x Install.LOG -x Uninstall.exe -x uninstall.exe "$corpora/$2" "$drive_c/bench/$1" >"$logs/$1.diff" 2>&1; then
        echo "tree ok"
    else
        echo "tree DIFFERS (see $logs/$1.diff)"
    fi
}

exit_codes() { # name [column]
    awk -v c="${2:-3}" '{ printf "%s%s", sep, $c; sep = "," }' "$logs/$1.results"
}

# One value of an uninstall key in the 32-bit view ("" when missing).
reg_value() { # key value
    wine reg query "$1" /v "$2" /reg:32 2>/dev/null </dev/null | tr -d '\r' |
        sed -n "s/^ *$2 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
reg_key_exists() { wine reg query "$1" /reg:32 >/dev/null 2>&1 </dev/null; }

# Runs COMMAND (a whole Windows command line) through the launcher, which
# times the process inside Wine and, with GONE, waits until that folder is
# gone. Appends to $logs/NAME-uninstall.results one line:
#   uninstaller-seconds exit-code folder-gone-seconds wineserver-CPU-seconds
# (folder-gone -1: not waited for, or still there after a minute). Then
# records in $logs/NAME-uninstall.checks what is left: the folder (and
# the files in it) and the uninstall key.
uninstall_once() { # name key command gone-folder
    local name=$1 key=$2 folder=$drive_c/bench/$1 s0 s1 line left
    : >"$logs/$name-uninstall.out"
    if [[ -z $3 ]]; then
        echo "- 1 -1 0" >>"$logs/$name-uninstall.results"
        echo "no uninstall command registered" >>"$logs/$name-uninstall.checks"
        return
    fi
    s0=$(wineserver_cpu)
    BENCH_COMMAND=$3 BENCH_GONE=$4 timeout 400 wine "$out/launch.exe" >"$logs/$name-uninstall.out" 2>&1 </dev/null || true
    s1=$(wineserver_cpu)
    line=$(tr -d '\r' <"$logs/$name-uninstall.out" | grep -E '^[0-9.]+ [0-9]+ -?[0-9.]+$' | tail -n 1) || true
    [[ -n $line ]] || line="- launcher-failed -1"
    awk -v s0="$s0" -v s1="$s1" '{ printf "%s %s %s %.2f\n", $1, $2, ($3 == 0 ? -1 : $3), s1 - s0 }' <<<"$line" \
        >>"$logs/$name-uninstall.results"
    if [[ -e $folder ]]; then
        left="folder LEFT ($(find "$folder" -type f -printf '%P ' | head -c 200))"
    else
        left="folder gone"
    fi
    if reg_key_exists "$key"; then left+=", key LEFT"; else left+=", key gone"; fi
    echo "$left" >>"$logs/$name-uninstall.checks"
}

# Ours through the registered "QuietUninstallString"; the run ends with
# the "delunins" batch removing the uninstaller and the folders a few seconds after
# the uninstaller's exit, so the launcher waits for the folder too.
uninstall_ours() { # name product-suffix
    local key="$ours_key_prefix $2"
    uninstall_once "$1" "$key" "$(reg_value "$key" QuietUninstallString)" "C:\\bench\\$1"
}

# NSIS's uninstaller copies itself to the temporary folder, starts the copy
# and exits at once; "_?=FOLDER" makes it run in place instead, so that its
# process is the uninstall and can be timed. Running in place it cannot
# delete its own file, so uninstall.exe and the folder stay behind.
uninstall_nsis() { # name product-suffix
    local key="$nsis_key_prefix $2" command
    command=$(reg_value "$key" UninstallString)
    [[ -z $command ]] || command+=" /S _?=C:\\bench\\$1"
    uninstall_once "$1" "$key" "$command" ""
}

# Native reference: rm -rf of a fresh copy of the corpus on the same file
# system as the Wine prefix. Appends the seconds to $logs/rm-CORPUS.results.
rm_reference() { # corpus
    local copy=$out/rm-copy/$1 t0 t1
    rm -rf "$copy"
    mkdir -p "$out/rm-copy"
    cp -a "$corpora/$1" "$copy"
    sync -f "$copy" 2>/dev/null || sync
    t0=$EPOCHREALTIME
    rm -rf "$copy"
    t1=$EPOCHREALTIME
    rmdir "$out/rm-copy"
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' >>"$logs/rm-$1.results"
}

# Wine's floor: the delete-loop program on a fresh copy of the corpus in the
# prefix. Appends "seconds failed-deletions" to $logs/floor-CORPUS.results.
floor_once() { # corpus
    local dir=$drive_c/bench/floor-$1 list=$out/lists/floor-$1.txt
    rm -rf "$dir"
    cp -a "$corpora/$1" "$dir"
    (cd "$dir" && find . -type f -printf '%P\n') | LC_ALL=C sort |
        sed -e 's|/|\\|g' -e "s|^|C:\\\\bench\\\\floor-$1\\\\|" >"$list"
    wine "$out/delete-loop.exe" "Z:${list//\//\\}" >"$logs/floor-$1.out" 2>&1 </dev/null || true
    tr -d '\r' <"$logs/floor-$1.out" | grep -E '^[0-9.]+ [0-9]+$' | tail -n 1 >>"$logs/floor-$1.results" || true
    rm -rf "$dir"
}

# Every variant once per round, rounds alternating, so that drift in the
# machine's load spreads over all of them alike. Each install of the default
# variants is checked and then uninstalled unattended.
run_all() {
    local i c
    rm -f "$logs"/*.results "$logs"/*.checks "$logs"/*.trees
    for ((i = 1; i <= runs; i++)); do
        say "round $i of $runs"
        run_once noop "" "$out/noop.exe"
        for c in "${corpus_names[@]}"; do
            run_ours "ours-$c" "$c"
            check_tree "ours-$c" "$c" >>"$logs/ours-$c.trees"
            uninstall_ours "ours-$c" "$c"
            run_nsis "nsis-$c" "$c"
            check_tree "nsis-$c" "$c" >>"$logs/nsis-$c.trees"
            uninstall_nsis "nsis-$c" "$c"
            [[ $c == one ]] || run_ours "ours-$c-stored" "$c stored"
            rm_reference "$c"
            floor_once "$c"
        done
    done
    for c in "${corpus_names[@]}"; do
        check_ours[$c]=$(summarise "$logs/ours-$c.trees")
        check_nsis[$c]=$(summarise "$logs/nsis-$c.trees")
        uncheck_ours[$c]=$(summarise "$logs/ours-$c-uninstall.checks")
        uncheck_nsis[$c]=$(summarise "$logs/nsis-$c-uninstall.checks")
    done
}

# The distinct lines of a per-round file, each with how many rounds gave it.
summarise() { # file
    sort "$1" | uniq -c | awk '{ n = $1; $1 = ""; printf "%s%s in %d of '"$runs"'", sep, substr($0, 2), n; sep = "; " }'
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
    echo "Unattended uninstall, median of $runs runs (each right after an install round). Ours: the"
    echo "registered QuietUninstallString; NSIS: its uninstall.exe /S _?=FOLDER, run in place (without"
    echo "_?= it re-runs a copy from the temporary folder and its own process ends at once). Uninstall s:"
    echo "the uninstaller process from CreateProcess to exit, timed inside Wine. Folder gone s: ours, from"
    echo "the same start until the delunins batch has removed the folder (Wine's cmd rejects its \"CHOICE /T 3"
    echo "/D Y\" and goes on at once; on Windows add 3 s). Delete loop: Wine's floor, a program that only"
    echo "calls DeleteFileA for each file of a copy (the loop alone, without process start and folders)."
    echo "rm -rf: native, a copy on the same file system. Server CPU: the wineserver during the whole"
    echo "run, the delunins batch included. Fixed cost of an uninstaller run: the \"one\" row."
    printf '%-6s | %-15s %-20s | %-11s | %-11s | %-8s | %-13s\n' corpus "uninstall s" "ratio ours/NSIS" "folder gone" "delete loop" "rm -rf s" "server CPU"
    printf '%-6s | %-15s %-20s | %-11s | %-11s | %-8s | %-13s\n' "" "ours / NSIS" "" "ours s" "Wine s" "native" "ours / NSIS"
    for c in "${corpus_names[@]}"; do
        local uo un verdict
        uo=$(median "ours-$c-uninstall" 1)
        un=$(median "nsis-$c-uninstall" 1)
        verdict=$(awk -v a="$uo" -v b="$un" 'BEGIN { if (a <= 0 || b <= 0) { print "-"; exit } printf "%.2f ", a / b; if (a <= b) printf "(%.2fx faster)", b / a; else printf "(%.2fx slower)", a / b }')
        printf '%-6s | %6s / %-6s %-20s | %11s | %11s | %8s | %5s / %-5s\n' "$c" "$uo" "$un" "$verdict" \
            "$(median "ours-$c-uninstall" 3)" "$(median "floor-$c" 1)" "$(median "rm-$c" 1)" \
            "$(median "ours-$c-uninstall" 4)" "$(median "nsis-$c-uninstall" 4)"
    done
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
    printf '  delete loop, failed deletions:'
    for c in "${corpus_names[@]}"; do printf ' %s %s' "$c" "$(exit_codes "floor-$c" 2)"; done
    echo
    echo "After each uninstall (exit codes: 0 for both):"
    for c in "${corpus_names[@]}"; do
        printf '  %-6s ours %s, codes %s\n' "$c" "${uncheck_ours[$c]}" "$(exit_codes "ours-$c-uninstall" 2)"
        printf '  %-6s NSIS %s, codes %s\n' "" "${uncheck_nsis[$c]}" "$(exit_codes "nsis-$c-uninstall" 2)"
    done
    echo "Raw runs (wall s, peak KiB, exit code, process CPU s, server CPU s): $logs/*.results;"
    echo "uninstalls (uninstaller s, exit code, folder gone s, server CPU s): $logs/*-uninstall.results;"
    echo "delete loop (s, failed deletions): $logs/floor-*.results"
}

main() {
    corpus_names=(small big one)
    declare -gA check_ours check_nsis uncheck_ours uncheck_nsis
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
