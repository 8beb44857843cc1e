#!/usr/bin/env python3
"""featchk without a terminal: failures of the data file and of standard output, and data files
larger than one read, whose line ends and long lines fall on the edges of the reads.

    files_test.py FEATCHK
"""
import os
import pty
import resource
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest
from pathlib import Path

PROGRAM = None
HEADER = b"\r\nQuorvex  feature data error test in data file    VANTREL.DOC\r\n\r\n\r\n"
GOOD = b'"Mount Kosciuszko",NSW,-36.4559,148.2636,peak\r\n'
FAULTY = b'"Uluru",NT\r\n'
# The file is read in blocks of a multiple of this size, and a regular file fills each block.
PAGE = 4096
PAGES = 256


def totals(errors, features):
    return (b" total number of errors:   %d\r\n  features tested:         %d\r\n"
            % (errors, features))


def block(number, text, reason):
    return b"[%d] %s\r\n    (%s)\r\n\r\n" % (number, text, reason)


def padded(data, end):
    """A well-formed line that takes data up to offset end."""
    line = b'"Pad",1,2,3,4'
    return line + b"x" * (end - len(data) - len(line) - 2) + b"\r\n"


def waiting_to_read(pid):
    """Whether the process is blocked in read(2)."""
    return Path(f"/proc/{pid}/syscall").read_text().split()[0] == "0"


def read_or_end(master):
    """What a pseudo-terminal shows next; empty once the program has ended and closed it."""
    try:
        return os.read(master, 4096)
    except OSError:
        return b""


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def run_featchk(self, data=None, **options):
        if data is not None:
            (self.path / "Vantrel.doc").write_bytes(data)
        options.setdefault("stdout", subprocess.PIPE)
        return subprocess.run([PROGRAM], cwd=self.path, stdin=subprocess.DEVNULL,
                              start_new_session=True, timeout=60, **options)


class DataFileFailures(Folder):
    def test_a_folder_opens_but_fails_at_its_first_read(self):
        (self.path / "Vantrel.doc").mkdir()
        done = self.run_featchk()
        self.assertEqual((done.returncode, done.stdout),
                         (21, HEADER + b"Runtime error 021 at 0001:0020.\r\n"))

    def test_a_failed_read_keeps_what_is_shown_and_writes_no_totals(self):
        # Reading a process's own memory at offset 0 fails with EIO.
        (self.path / "Vantrel.doc").symlink_to("/proc/self/mem")
        done = self.run_featchk()
        self.assertEqual((done.returncode, done.stdout),
                         (5, HEADER + b"Runtime error 005 at 0001:0020.\r\n"))


class KeyboardBreak(Folder):
    def test_break_shown_after_the_next_piece_without_totals(self):
        # Standard output is a character device that is not the controlling terminal: each
        # completed line is handed on at once, as plain bytes.
        master, slave = pty.openpty()
        tty.setraw(slave)
        fifo = self.path / "Vantrel.doc"
        os.mkfifo(fifo)
        run = subprocess.Popen([PROGRAM], cwd=self.path, stdin=subprocess.DEVNULL,
                               stdout=slave, start_new_session=True)
        os.close(slave)
        shown = b""
        with open(fifo, "wb", buffering=0) as data:
            data.write(b'"Kakadu",NT\r\n')
            first = HEADER + b'[1] "Kakadu",NT\r\n    (too few commas   1)\r\n\r\n'
            while len(shown) < len(first):
                shown += os.read(master, 4096)
            # Once featchk waits for more data, its next output is the next block's "[".
            while not waiting_to_read(run.pid):
                time.sleep(0.01)
            run.send_signal(signal.SIGINT)
            data.write(GOOD + FAULTY)
        while chunk := read_or_end(master):
            shown += chunk
        os.close(master)
        self.assertEqual((run.wait(timeout=60), shown), (255, first + b"[^C\r\n"))


class OutputFailures(Folder):
    """A refused write ends the run with its failure code, never with status 0."""

    def run_to(self, data, stdout, limit=None):
        def prepare():
            if stdout is None:
                os.close(1)
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        return self.run_featchk(data, stdout=stdout, preexec_fn=prepare).returncode

    def test_refused_writes(self):
        many = FAULTY * 5000  # far more report than one buffer
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.run_to(many, full), 101)
        self.assertEqual(self.run_to(many, None), 9)
        reader, writer = os.pipe()
        os.close(reader)
        with os.fdopen(writer, "wb") as pipe:
            self.assertEqual(self.run_to(FAULTY, pipe), 32)
        for name, data, limit in [("part way", many, 100000), ("at the totals", FAULTY, 100)]:
            with self.subTest(f"file size limit {name}"):
                with open(self.path / "report", "wb") as report:
                    self.assertEqual(self.run_to(data, report, limit), 27)


class ReadEdges(Folder):
    """Data files of 1 MiB with a line end or a long line on every page edge."""

    def test_carriage_return_and_line_feed_on_either_side_of_an_edge(self):
        data, report, records = b"", HEADER, 0
        for page in range(1, PAGES + 1):
            faulty = b'"Page %d",1,2' % page
            data += faulty + b"\r\n"
            records += 1
            report += block(records, faulty, b"too few commas   2")
            while len(data) + len(GOOD) < page * PAGE - 50:
                data += GOOD
                records += 1
            # The carriage return is the page's last byte, the line feed the next page's first.
            data += padded(data, page * PAGE + 1)
            records += 1
        done = self.run_featchk(data)
        self.assertEqual((done.returncode, done.stdout), (0, report + totals(PAGES, records)))

    def test_long_lines_across_an_edge(self):
        data, report, records = b"", HEADER, 0
        for page in range(1, PAGES + 1):
            start = page * PAGE - 200
            while len(data) + len(GOOD) < start - 50:
                data += GOOD
                records += 1
            data += padded(data, start)
            # 300 bytes from 200 before the edge: three commas in the first 255, two beyond.
            line = b'"Long %d",1,2,' % page
            line += b"y" * (296 - len(line)) + b",3,4"
            data += line + b"\r\n"
            records += 2
            report += block(records, line[:255], b"too few commas   3")
        done = self.run_featchk(data)
        self.assertEqual((done.returncode, done.stdout), (0, report + totals(PAGES, records)))


if __name__ == "__main__":
    PROGRAM = str(Path(sys.argv.pop(1)).resolve())
    unittest.main()
