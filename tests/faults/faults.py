#!/usr/bin/env python3
"""Runs the built programs where things go wrong: standard output closed, full or gone, a data
file that cannot be read, is a FIFO or is larger than 4 GiB, and featchk on a terminal whose
settings it changes for the run only.

    faults.py BUILD_DIR [UNITTEST-ARGS]      BUILD_DIR holds arcdist, vek and featchk

The exit status is 77 when every case that ran passed but some could not run.

Every case checks the exit status and the exact bytes of standard output: what got through
before the failing statement, then the failure report. When standard output itself is what
failed, the report cannot arrive; strace then shows it was the last write tried. A case that
needs what the machine does not allow (mounting a file system) is skipped with the reason,
never passed.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

BUILD = None  # set from the command line

REPORT = re.compile(rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n")
HEADER = b"\r\nQuorvex  feature data error test in data file    VANTREL.DOC\r\n\r\n\r\n"

# A feature file whose report is a few hundred bytes: one well-formed record, then faulty ones.
FEATURES = b'"good",1,2,3,4\r\n' + b"".join(b'"bad %d",1,2\r\n' % n for n in range(8))

# Each program with arguments for a full report of more than two 128-byte buffers.
REPORTS = {
    "arcdist": ["10", "20", "10", "20"],
    "vek": ["56", "3347", "62521"],
    "featchk": [],
}


def program(name):
    return str(BUILD / name)


def totals(errors, features):
    return b" total number of errors:   %d\r\n  features tested:         %d\r\n" % (
        errors, features)


class Folder:
    """A fresh working folder, holding Vantrel.doc when given its bytes."""

    def __init__(self, features=FEATURES):
        self.path = Path(tempfile.mkdtemp(prefix="faults-"))
        if features is not None:
            (self.path / "Vantrel.doc").write_bytes(features)

    def __enter__(self):
        return self.path

    def __exit__(self, *_):
        shutil.rmtree(self.path, ignore_errors=True)


def run(name, args=(), cwd=None, stdout=subprocess.PIPE):
    """Runs a program in a session of its own (no controlling terminal, so featchk's screen is
    standard output); returns the exit status, standard output (when piped) and standard error."""
    done = subprocess.run([program(name), *args], cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE, start_new_session=True,
                          timeout=600)
    return done.returncode, done.stdout, done.stderr


def reference(test, name):
    """The complete report of a normal run, for comparing what got through before a failure."""
    with Folder() as folder:
        status, out, err = run(name, REPORTS[name], cwd=folder)
    test.assertEqual((status, err), (0, b""), name)
    test.assertGreater(len(out), 256, name)
    return out


class FullFileSystem:
    """A 4 KiB tmpfs holding one file with room for exactly `room` more bytes; the next write
    that needs more gets what fits and then ENOSPC."""

    def __init__(self, room):
        self.room = room
        self.mount = Path(tempfile.mkdtemp(prefix="full-"))

    def __enter__(self):
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "faults", str(self.mount)],
                              stderr=subprocess.PIPE)
        if done.returncode != 0:
            os.rmdir(self.mount)
            raise unittest.SkipTest("cannot mount a small tmpfs here (%s): the full file system "
                                    "case was NOT run" % done.stderr.decode().strip())
        self.file = self.mount / "out"
        self.file.write_bytes(b"#" * (4096 - self.room))
        return self

    def __exit__(self, *_):
        subprocess.run(["umount", str(self.mount)])
        os.rmdir(self.mount)


WRITE = re.compile(r'^write\(1, "((?:\\x[0-9a-f]{2})*)", \d+\) += (-?\d+)', re.M)


def traced(name, folder, stdout, closed=False):
    """Runs a program under strace, which shows what the output it lost was and what it tried
    to write after it; returns the exit status and each write to standard output as its bytes
    and the count written (negative when refused)."""
    trace = folder / "trace"
    command = [program(name), *REPORTS[name]]
    if closed:
        command = ["sh", "-c", 'exec "$0" "$@" >&-', *command]
    # LeakSanitizer cannot run under strace; the normal sanitizer run covers leaks.
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run(["strace", "-f", "-qq", "-e", "trace=write", "-e", "signal=none",
                           "-xx", "-s", "100000", "-o", str(trace), *command], cwd=folder,
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          start_new_session=True, env=environment, timeout=600)
    writes = [(bytes.fromhex(data.replace("\\x", "")), int(count))
              for data, count in WRITE.findall(re.sub(r"(?m)^\d+ +", "", trace.read_text()))]
    return done.returncode, done.stderr, writes


class LostOutput(unittest.TestCase):
    """Standard output that refuses the bytes: the run ends with the failure code, never 0. What
    got through is the start of the normal report; the refused write holds the bytes up to the
    failing statement; the last thing tried is the failure report with that code."""

    def check(self, name, reference, status, err, writes, want_status):
        self.assertEqual((status, err), (want_status, b""), name)
        *before, (report, _) = writes
        self.assertRegex(report, rb"\A" +
                         REPORT.pattern.replace(rb"(\d{3})", b"%03d" % want_status) + rb"\Z")
        delivered = b"".join(data[:count] for data, count in before if count > 0)
        refused = [data for data, count in before if count < 0]
        self.assertTrue(refused, "no write was refused before the report")
        self.assertTrue(reference.startswith(delivered + refused[-1]), (delivered, refused))
        return delivered

    def test_closed_device_and_gone_reader(self):
        # featchk's own tests (tests/featchk/files_test.py) hold these for featchk.
        for name in ("arcdist", "vek"):
            full = reference(self, name)
            with self.subTest(program=name, output="closed"), Folder() as folder:
                self.check(name, full, *traced(name, folder, None, closed=True), 9)
            with self.subTest(program=name, output="/dev/full"), Folder() as folder, \
                    open("/dev/full", "wb") as device:
                self.check(name, full, *traced(name, folder, device), 101)
            with self.subTest(program=name, output="pipe without reader"), Folder() as folder:
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    self.check(name, full, *traced(name, folder, write_end), 32)
                finally:
                    os.close(write_end)

    def test_full_file_system(self):
        for name in REPORTS:
            full = reference(self, name)
            # Room for one buffer and part of the next: the failure comes in the middle of the
            # run. Room for all but the last byte: only the final hand-over fails.
            for room in (200, len(full) - 1):
                with self.subTest(program=name, room=room), Folder() as folder, \
                        FullFileSystem(room) as disk, open(disk.file, "ab") as out:
                    delivered = self.check(name, full, *traced(name, folder, out), 101)
                    self.assertEqual(delivered, full[:room])
                    self.assertEqual(disk.file.read_bytes(), b"#" * (4096 - room) + full[:room])


class DataFile(unittest.TestCase):
    """featchk's data file when it is no ordinary readable file."""

    def run_as_nobody(self, folder):
        """featchk run in the folder without the rights of root, who reads anything; the run uses a
        copy of the program beside the data, as nobody may not be able to reach the build folder.
        Returns the failure code of its report, checking that the report is all it wrote."""
        nobody = []
        if os.geteuid() == 0:
            nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        done = subprocess.run([*nobody, str(folder / "featchk")], cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=600)
        self.assertEqual(done.stderr, b"")
        match = REPORT.fullmatch(done.stdout)
        self.assertTrue(match, done.stdout)
        self.assertEqual(int(match.group(1)), done.returncode)
        return done.returncode

    def test_unreadable_file_fails_with_13_before_anything_is_written(self):
        with Folder() as folder:
            os.chmod(folder, 0o755)
            os.chmod(folder / "Vantrel.doc", 0)
            shutil.copy(program("featchk"), folder / "featchk")
            self.assertEqual(self.run_as_nobody(folder), 13)

    def test_folder_that_cannot_be_listed_fails_with_13(self):
        # The name differs in case, so the folder must be listed to find the file.
        with Folder(None) as folder:
            (folder / "VANTREL.DOC").write_bytes(FEATURES)
            shutil.copy(program("featchk"), folder / "featchk")
            os.chmod(folder, 0o311)
            try:
                self.assertEqual(self.run_as_nobody(folder), 13)
            finally:
                os.chmod(folder, 0o755)

    def test_fifo_is_read_like_a_file(self):
        # Records split over many small writes reach the reader in pieces.
        with Folder() as folder:
            status, want, _ = run("featchk", cwd=folder)
        self.assertEqual(status, 0)
        with Folder(None) as folder:
            fifo = folder / "Vantrel.doc"
            os.mkfifo(fifo)

            def feed():
                with open(fifo, "wb", buffering=0) as writer:
                    for at in range(0, len(FEATURES), 5):
                        writer.write(FEATURES[at:at + 5])

            writer = threading.Thread(target=feed)
            writer.start()
            status, out, err = run("featchk", cwd=folder)
            writer.join()
        self.assertEqual((status, err, out), (0, b"", want))

    def test_file_beyond_4_gib_is_counted_with_flat_memory(self):
        def sparse(folder, hole):
            # A good record, one line of NUL bytes across the hole, a last faulty record.
            with open(folder / "Vantrel.doc", "wb") as data:
                data.write(b'"first",1,2,3,4\r\n')
                data.seek(hole)
                data.write(b'\r\n"last",1,2,3\r\n')

        def measured(folder):
            child = subprocess.Popen([program("featchk")], cwd=folder, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, start_new_session=True)
            out = child.stdout.read()
            child.stdout.close()
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            return child.returncode, out, usage.ru_maxrss

        nuls = b"\0" * 255
        want = (HEADER + b"[2] " + nuls + b"\r\n    (too few quote marks   0)\r\n\r\n" +
                b"[2] " + nuls + b"\r\n    (too few commas   0)\r\n\r\n" +
                b'[3] "last",1,2,3\r\n    (too few commas   3)\r\n\r\n' + totals(3, 3))
        sizes = {}
        for hole in (1 << 20, (1 << 32) + (1 << 20)):
            with self.subTest(hole=hole), Folder(None) as folder:
                sparse(folder, hole)
                status, out, sizes[hole] = measured(folder)
                self.assertEqual((status, out), (0, want))
        small, large = sizes.values()
        self.assertLess(large - small, 8 * 1024, "peak memory in KiB grew with the file: %s" % sizes)


class Terminal(unittest.TestCase):
    """featchk on a terminal (tmux on a private socket, 80x24) changes the terminal's settings for
    the run only. (tests/featchk/terminal_test.py shows them restored after a run-time failure,
    Ctrl-C, SIGTERM and SIGHUP; this shows there was something to restore.)"""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="tty-"))
        self.socket = "faults-%d" % os.getpid()

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=True,
                              stdout=subprocess.PIPE).stdout.decode()

    def wait_for(self, what, condition):
        for _ in range(600):
            if condition():
                return
            time.sleep(0.05)
        self.fail("gave up waiting for %s; screen:\n%s" % (what, self.screen()))

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "run")

    def settings(self, name):
        return (self.folder / name).read_text().strip()

    def test_settings_are_changed_for_the_run_only(self):
        fifo = self.folder / "Vantrel.doc"
        os.mkfifo(fifo)
        script = ("stty -g > before; %s; echo $? > status; stty -g > after; read wait"
                  % shlex.quote(program("featchk")))
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "run", "-x", "80", "-y", "24",
                  "-c", str(self.folder), script)
        tty = self.tmux("display-message", "-p", "-t", "run", "#{pane_tty}").strip()
        writer = None

        def opened():
            nonlocal writer
            try:
                writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                return True
            except OSError:  # featchk has not opened its data file yet
                return False

        self.wait_for("featchk to open the data file", opened)
        try:
            os.write(writer, b"no quotes\r\n")
            self.wait_for("the first block", lambda: "too few commas" in self.screen())
            during = subprocess.run(["stty", "-g", "-F", tty], stdout=subprocess.PIPE,
                                    check=True).stdout.decode().strip()
        finally:
            os.close(writer)
        after = self.folder / "after"
        self.wait_for("the end of the run", lambda: after.exists() and after.stat().st_size > 0)
        self.assertEqual(self.settings("status"), "0")
        self.assertNotEqual(during, self.settings("before"))
        self.assertEqual(self.settings("after"), self.settings("before"))


def main():
    global BUILD
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUILD = Path(sys.argv[1]).resolve()
    result = unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # A case that could not run is no pass: ctest shows the run as skipped.
    sys.exit(77 if result.skipped else 0)


if __name__ == "__main__":
    main()
