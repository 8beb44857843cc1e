#!/usr/bin/env python3
"""Runs every example shown in the README and the manual pages and compares the output shown.

An example is a fenced block (README) or an .EX block (manual page) whose first line is a
command after "$ ". The command runs in a shell from the source folder, with the programs'
names pointing at the build, without a controlling terminal, so featchk reports to standard
output. Output and example are compared line by line, code page 437 read as text, line ends
and trailing blanks aside (the documents strip both).

    doc_examples_test.py [--emulator COMMAND] BUILD_DIR SOURCE_DIR DOCUMENT...

With --emulator (for example qemu-aarch64) the programs run through that command, as for
programs built for another processor.
"""
import difflib
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROFF = [("\\-", "-"), ("\\(de", "°"), ("\\(+-", "±"), ("\\(aq", "'"), ("\\(dq", '"'),
        ("\\e", "\\")]


def examples(document):
    text = document.read_text()
    if document.suffix == ".md":
        blocks = re.findall(r"^```\n(.*?)^```$", text, re.M | re.S)
    else:
        blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", text, re.M | re.S)
        for roff, plain in ROFF:
            blocks = [block.replace(roff, plain) for block in blocks]
    for block in blocks:
        lines = block.split("\n")[:-1]
        if lines and lines[0].startswith("$ "):
            yield lines[0][2:], lines[1:]


def main():
    arguments = sys.argv[1:]
    emulator = []
    if arguments[:1] == ["--emulator"] and len(arguments) > 1:
        emulator = shlex.split(arguments[1])
        arguments = arguments[2:]
    if len(arguments) < 3:
        sys.exit(__doc__)
    build, source = Path(arguments[0]).resolve(), Path(arguments[1]).resolve()
    failed = count = 0
    for document in map(Path, arguments[2:]):
        for command, shown in examples(document):
            count += 1
            # README runs build/PROGRAM from the source folder; a manual page runs PROGRAM.
            run = re.sub(r"(?<![\w/.])(\.\./)?(build/)?(arcdist|vek|featchk)\b",
                         lambda m: shlex.join([*emulator, str(build / m.group(3))]), command)
            done = subprocess.run(["setsid", "-w", "sh", "-c", run], cwd=source,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            got = [line.rstrip(" ") for line in done.stdout.decode("cp437").split("\r\n")]
            if got[-1] == "":
                got.pop()
            if done.returncode != 0 or got != shown:
                failed += 1
                print(f"{document.name}: {command}: exit status {done.returncode}")
                sys.stdout.writelines(difflib.unified_diff(
                    [line + "\n" for line in shown], [line + "\n" for line in got],
                    "shown", "got"))
    print(f"{count - failed} of {count} examples as shown")
    sys.exit(1 if failed or count == 0 else 0)


main()
