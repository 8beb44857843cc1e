#!/usr/bin/env python3
"""The programs when a system call is interrupted or refused, the fault injected by strace.

    injected_test.py BUILD_FOLDER [UNITTEST OPTIONS]

Skipped (status 77) without strace.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = None  # set from the command line

# Faulty records over more than a block, so that featchk reads on after its first read and
# hands its report on in several writes.
FEATURES = b"".join(b'"Feature %d",%d\r\n' % (n, n) for n in range(30000))

RUNS = {
    "arcdist": ["10", "20", "10", "20"],
    "vek": ["56", "3347", "62521"],
    "featchk": [],
}


def run(name, inject=None, features=FEATURES, data_file_only=False):
    """Runs a program in a folder holding the data file, standard output a pipe, with the fault
    injected when given (into the calls on the data file only, when asked: the dynamic loader
    and the sanitizer's run-time read files too); returns the exit status, the output and
    strace's account of the calls."""
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / "Vantrel.doc").write_bytes(features)
        trace = Path(folder) / "trace"
        command = [str(BUILD / name), *RUNS[name]]
        if inject:
            only = ["-P", "Vantrel.doc"] if data_file_only else []
            command = ["strace", "-f", "-qq", "-o", str(trace), *only, "-e", "inject=" + inject,
                       *command]
        # LeakSanitizer cannot run under strace.
        environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              start_new_session=True, env=environment, timeout=120)
        return done.returncode, done.stdout, trace.read_text() if inject else ""


class Injected(unittest.TestCase):
    def test_an_interrupted_read_or_write_is_made_again(self):
        # featchk reads its first block with read and the blocks after it with pread64. Each
        # call as the first and as the second of its kind.
        calls = {"arcdist": ["write"], "vek": ["write"], "featchk": ["read", "pread64", "write"]}
        for name, names in calls.items():
            plain = run(name)[:2]
            self.assertEqual(plain[0], 0, name)
            for call in names:
                for when in (1,) if call == "read" else (1, 2):
                    with self.subTest(program=name, call=call, when=when):
                        status, out, trace = run(name, f"{call}:error=EINTR:when={when}",
                                                 data_file_only=call != "write")
                        self.assertIn("(INJECTED)", trace, "nothing was interrupted")
                        self.assertEqual((status, out), plain)

    def test_a_refused_write_ends_the_run_with_the_failure_at_its_place(self):
        # The first hand-on refused, the report itself then written: the whole line, as the
        # user reads it. (strace counts the calls of each thread: featchk's report is kept
        # short, to be written by one.)
        reports = {
            "arcdist": b"Runtime error 101 at E82A:0079.\r\n",
            "vek": b"Runtime error 101 at 2497:0027.\r\n",
            "featchk": b"Runtime error 101 at 0002:0010.\r\n",
        }
        for name, report in reports.items():
            with self.subTest(program=name):
                status, out, _ = run(name, "write:error=ENOSPC:when=1", b'"Kakadu",NT\r\n')
                self.assertEqual((status, out), (101, report))


if __name__ == "__main__":
    BUILD = Path(sys.argv.pop(1)).resolve()
    if shutil.which("strace") is None:
        print("strace is missing: the injected faults were NOT tried")
        sys.exit(77)
    unittest.main()
