#!/usr/bin/env bash
# `ostrivane try` end to end: builds a small installer with the native tool
# (two files, a Start-menu shortcut, the uninstaller), tries it under Wine in
# a throw-away prefix and checks the JSON report: what the installation
# changed (the files with their sizes, the shortcut, the uninstall entry, the
# log's outcome) and that the registered quiet uninstall left nothing.
#
#   scripts/test-try.sh OSTRIVANE STUB WORK_FOLDER
#
# Exits 77 (skipped) when the native tool has not been built.
set -euo pipefail
tool=${1:?ostrivane} stub=${2:?stub.exe} work=${3:?work folder}
if [[ ! -x $tool ]]; then
  echo "test-try: $tool is missing (build the native preset first)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/payload"
printf 'Read me.\r\n' >"$work/payload/readme.txt"
head -c 5000 /dev/zero | tr '\0' 'x' >"$work/payload/data.bin"
cat >"$work/try.toml" <<'TOML'
[product]
name = "Try Test"
version = "1.2"
publisher = "Ostrivane Tests"
install_folder = "Ostrivane Tests\\Try Test"

[flags]
always_write_log = true

[[file]]
source = "payload/*"

[[shortcut]]
target = "%InstallDir%\\readme.txt"
caption = "Read me"
start_menu = true
TOML
"$tool" build "$work/try.toml" --stub "$stub" -o "$work/try-setup.exe"
set +e
OSTRIVANE_STUB=$stub timeout 600 "$tool" try "$work/try-setup.exe" --json >"$work/report.json" 2>"$work/try.err"
rc=$?
set -e
cat "$work/try.err"
python3 - "$work/report.json" "$rc" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
rc = int(sys.argv[2])
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
folder = "C:\\Program Files (x86)\\Ostrivane Tests\\Try Test\\"
installation = report["installation"]
files = {f["path"]: f for f in installation["files"]}
check(rc == 0 and report["exit_code"] == 0, "exit code %d, report %s" % (rc, report["result"]))
check(installation["run"]["exit_code"] == 1, "the installer's exit code")
check(files.get(folder + "readme.txt", {}).get("size") == 10, "readme.txt with its 10 bytes")
check(files.get(folder + "data.bin", {}).get("size") == 5000, "data.bin with its 5000 bytes")
check(all(f["change"] == "added" for f in installation["files"]), "only added files")
check([s["target"] for s in installation["shortcuts"]] == [folder + "readme.txt"], "the shortcut to readme.txt")
check(installation["uninstall_entry"]["key"].endswith("\\Uninstall\\Try Test"), "the uninstall entry")
values = {v["name"]: v["data"] for v in installation["uninstall_entry"]["values"]}
check(values.get("DisplayVersion") == "1.2", "DisplayVersion 1.2")
check(installation["log"]["outcome"] == "completed", "the log's outcome")
uninstall = report["uninstall"]
check(uninstall["ran"] and uninstall["run"]["exit_code"] == 0, "the quiet uninstall ran and ended with 0")
check(uninstall["files_left"] == [] and uninstall["registry_left"] == [], "nothing left behind")
if problems:
    print("test-try: the report is wrong: " + "; ".join(problems))
    print(json.dumps(report, indent=2))
    sys.exit(1)
print("test-try: installed %d files and a shortcut, uninstalled without a trace" % len(files))
PY
