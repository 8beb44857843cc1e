#!/usr/bin/env python3
"""Runs a built program over a table of cases and compares exit status and output bytes.

A table (cases.tsv) has one case a line: name, exit status, then the arguments as a shell
would split them. Blank lines and lines starting with # are skipped. The expected standard
output of case NAME is expected/NAME.out beside the table. Each case runs in a fresh empty
folder, in a session of its own (no controlling terminal), with standard input from /dev/null
and standard output to a pipe; when fixtures/NAME/ exists, its files are copied there first.

    run_cases.py PROGRAM TABLE            check every case
    run_cases.py PROGRAM TABLE --update   rewrite the expected files (review the diff!)

With --emulator COMMAND (for example qemu-aarch64) each case runs the program through that
command, as for a program built for another processor.
"""
import argparse
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def read_table(table):
    for number, line in enumerate(table.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t", 2)
        if len(fields) < 2:
            sys.exit(f"{table}:{number}: want NAME<TAB>STATUS<TAB>ARGUMENTS")
        yield fields[0], int(fields[1]), shlex.split(fields[2] if len(fields) > 2 else "")


def run_case(command, folder, name, args):
    with tempfile.TemporaryDirectory() as work:
        fixture = folder / "fixtures" / name
        if fixture.is_dir():
            shutil.copytree(fixture, work, dirs_exist_ok=True)
        done = subprocess.run([*command, *args], cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, start_new_session=True, timeout=60)
        return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", type=Path)
    parser.add_argument("table", type=Path)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--emulator", type=shlex.split, default=[])
    options = parser.parse_args()
    command = [*options.emulator, str(options.program.resolve())]
    table, update = options.table, options.update
    folder = table.parent
    passed = failed = 0
    for name, status, args in read_table(table):
        expected_file = folder / "expected" / f"{name}.out"
        got_status, got = run_case(command, folder, name, args)
        if update:
            expected_file.parent.mkdir(exist_ok=True)
            expected_file.write_bytes(got)
            if got_status != status:
                print(f"{name}: exit status {got_status}, table says {status}")
            continue
        expected = expected_file.read_bytes() if expected_file.exists() else None
        if got_status == status and got == expected:
            passed += 1
            continue
        failed += 1
        print(f"FAIL {name}: {shlex.join(args)}")
        if got_status != status:
            print(f"  exit status {got_status}, expected {status}")
        if expected is None:
            print(f"  missing {expected_file}")
        elif got != expected:
            print(f"  expected {expected!r}\n  got      {got!r}")
    if not update:
        print(f"{table}: {passed} passed, {failed} failed")
    # An empty table checks nothing: that is a fault of the table, not a pass.
    return 1 if failed or (passed == 0 and not update) else 0


if __name__ == "__main__":
    sys.exit(main())
