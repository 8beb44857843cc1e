#!/usr/bin/env python3
"""featchk without a terminal: failures of the data file and of standard output, and data files
larger than one read, whose line ends and long lines fall on the edges of the reads, and runs of
well-formed records with faulty ones among them.

    files_test.py [--emulator COMMAND] FEATCHK [UNITTEST OPTIONS]

With --emulator (for example qemu-aarch64) featchk runs through that command, as for a program
built for another processor.
"""
import os
import pty
import random
import resource
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest
from pathlib import Path

COMMAND = None  # featchk, after its emulator if any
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
        return subprocess.run(COMMAND, cwd=self.path, stdin=subprocess.DEVNULL,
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
    """A break ends the run at once wherever it is, and the report ends after its last whole
    piece with "^C" and a line end."""

    def start(self, stdout, data=None):
        """featchk reading a FIFO (when data is None) or a link to data."""
        if data is None:
            os.mkfifo(self.path / "Vantrel.doc")
        else:
            (self.path / "Vantrel.doc").symlink_to(data)
        run = subprocess.Popen(COMMAND, cwd=self.path, stdin=subprocess.DEVNULL,
                               stdout=stdout, start_new_session=True)
        self.addCleanup(run.kill)  # a run the break failed to end
        return run

    def break_while_waiting(self, stdout):
        """Feeds one faulty record, breaks while featchk waits for more; returns the status."""
        run = self.start(stdout)
        with open(self.path / "Vantrel.doc", "wb", buffering=0) as data:
            data.write(b'"Kakadu",NT\r\n')
            while not waiting_to_read(run.pid):
                time.sleep(0.01)
            run.send_signal(signal.SIGINT)
            return run.wait(timeout=10)

    def test_break_while_waiting_for_data(self):
        first = HEADER + b'[1] "Kakadu",NT\r\n    (too few commas   1)\r\n\r\n'
        # Standard output a character device that is not the controlling terminal: each
        # completed line is handed on at once, as plain bytes.
        master, slave = pty.openpty()
        tty.setraw(slave)
        status = self.break_while_waiting(slave)
        os.close(slave)
        shown = b""
        while chunk := read_or_end(master):
            shown += chunk
        os.close(master)
        self.assertEqual((status, shown), (255, first + b"^C\r\n"))
        # A file is handed whole blocks at a time.
        with open(self.path.parent / (self.path.name + ".report"), "w+b") as report:
            os.unlink(self.path / "Vantrel.doc")
            status = self.break_while_waiting(report)
            report.seek(0)
            self.assertEqual((status, report.read()), (255, first + b"^C\r\n"))
            os.unlink(report.name)

    def test_break_while_writing_ends_after_a_whole_block(self):
        # The report goes into a pipe that is read slowly, so featchk is writing when it breaks.
        many = 100000
        (self.path / "Vantrel.doc").write_bytes(FAULTY * many)
        run = subprocess.Popen(COMMAND, cwd=self.path, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, start_new_session=True)
        self.addCleanup(run.kill)
        self.addCleanup(run.stdout.close)
        shown = run.stdout.read(1 << 20)
        run.send_signal(signal.SIGINT)
        shown += run.stdout.read()
        self.assertEqual(run.wait(timeout=10), 255)
        self.assertEqual(shown[-4:], b"^C\r\n")
        blocks = shown[len(HEADER):-4].split(b"\r\n\r\n")
        self.assertEqual(blocks.pop(), b"", "the break cut a block")
        self.assertLess(len(blocks), many)
        self.assertEqual(shown[:-4], HEADER + b"".join(
            block(n, b'"Uluru",NT', b"too few commas   1") for n in range(1, len(blocks) + 1)))

    def test_break_while_reading_data_that_never_ends(self):
        # /dev/zero is one endless line: nothing is ever written for it.
        with open(self.path / "report", "wb") as report:
            run = self.start(report, Path("/dev/zero"))
        time.sleep(0.3)
        run.send_signal(signal.SIGINT)
        self.assertEqual((run.wait(timeout=10), (self.path / "report").read_bytes()),
                         (255, HEADER + b"^C\r\n"))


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
        # The write that fails after another handed on part of the bytes says why: a reader
        # that has gone (here after 100 bytes of a report larger than the pipe holds), or the
        # file-size limit.
        (self.path / "Vantrel.doc").write_bytes(FAULTY * 20000)
        done = subprocess.run(f"{shlex.join(COMMAND)} | head -c 100 >/dev/null; echo ${{PIPESTATUS[0]}}",
                              shell=True, executable="/bin/bash", cwd=self.path,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              start_new_session=True, timeout=60)
        self.assertEqual(done.stdout, b"32\n")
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


def judged(data):
    """The report of data, worked out record by record from the record rules."""
    data = data.split(b"\x1a", 1)[0]
    report, errors, number, at = HEADER, 0, 0, 0
    while at < len(data):
        end = data.find(b"\r", at)
        end = len(data) if end < 0 else end
        record = data[at:end][:255]
        number += 1
        quotes, commas = record.count(b'"'), 0
        if quotes >= 2:
            second = record.index(b'"', record.index(b'"') + 1)
            commas = record[second:].count(b",")
        for count, right, what in ((quotes, 2, b"quote marks"), (commas, 4, b"commas")):
            if count != right:
                errors += 1
                many = b"many" if count > right else b"few"
                report += block(number, record, b"too %s %s   %d" % (many, what, count))
        at = end + 1
        if data[at:at + 1] == b"\n":
            at += 1
    return report + totals(errors, number)


class SweptRuns(Folder):
    """Runs of well-formed records are passed over many bytes at a time; faulty records and long
    lines among them must still be judged one by one."""

    def test_report_is_that_of_judging_each_record(self):
        rng = random.Random(1989)
        well_formed = [b'"Uluru",NT,-25.3444,131.0369,rock', b'17,"Shark Bay, West",WA,,,',
                       b',,"Lake, Eyre",SA,1,2,3', b'"",,,,', b'\n"Line feed",1,2,3,4']
        rare = [
            b'"One quote,1,2,3,4', b'"Three"",1,2,3,4', b'"Four""",1,2,3,4', b"No,quote,,,",
            b'"Three commas",1,2,3', b'"Five commas",1,2,3,4,5', b'"Quote at the end",1,2,3,4"',
            b"",  # empty record
            b'"Padded",1,2,3,4' + b" " * 239,  # 255 bytes, well formed
            b'"Padded",1,2,3,4' + b" " * 240,  # 256 bytes, well formed in the first 255
            b'"Padded",1,2,3' + b" " * 241 + b",4",  # the 4th comma is byte 256
            b'"Well formed in its first 255 bytes",1,2,3,4' + b" " * 220 + b",5,6",
        ]
        lines = []
        for _ in range(80000):
            line = rng.choice(rare) if rng.random() < 0.002 else rng.choice(well_formed)
            lines.append(line + rng.choice([b"\r\n"] * 9 + [b"\r"]))
        data = b"".join(lines)
        done = self.run_featchk(data)
        self.assertEqual((done.returncode, done.stdout), (0, judged(data)))

    def test_numbers_of_faulty_records_in_a_row(self):
        # Record numbers shown one after the other, through 9, 99 and 999, and after a jump.
        data = FAULTY * 1005 + GOOD * 3 + FAULTY * 2
        done = self.run_featchk(data)
        self.assertEqual((done.returncode, done.stdout), (0, judged(data)))


if __name__ == "__main__":
    emulator = []
    if sys.argv[1:2] == ["--emulator"]:
        emulator = shlex.split(sys.argv.pop(2))
        sys.argv.pop(1)
    COMMAND = [*emulator, str(Path(sys.argv.pop(1)).resolve())]
    unittest.main()
