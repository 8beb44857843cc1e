#!/usr/bin/env python3
"""featchk where its data file has a bad spot and where its report is refused, against a
sequential reference computed here from the file's bytes, the bad spot and the write limit.

    bad_spot_test.py BAD_SPOT_FS FEATCHK... [UNITTEST OPTIONS]

BAD_SPOT_FS serves a data file with every read from byte N on failing (EIO); each FEATCHK is a
build capped at one instruction-set level. Every case runs on one processor (taskset) and, where
the machine has them, on two, where featchk reads and writes on helper threads. The bad spots lie
on and beside every block edge of each file, between the carriage return and the line feed of a
line end, inside a line longer than a record, at and after an end-of-data byte. The report is
refused by a full file system, a file-size limit and a reader that goes, at and around each
hand-over of its buffer, alone and with a bad spot later or earlier in the data.

Mounting needs root and /dev/fuse (and a tmpfs for the full disk): without, the cases are
skipped with the reason and the status is 77.
"""
import fcntl
import os
import random
import resource
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

FS = None        # the bad-spot file system
PROGRAMS = []    # featchk, one build for each level

BLOCK = 256 * 1024  # the reader's blocks and the report's buffer
END_OF_DATA = 0x1A
RECORD = 255
HEADER = b"\r\nQuorvex  feature data error test in data file    VANTREL.DOC\r\n\r\n\r\n"
READ_FAILED = b"Runtime error 005 at 0001:0020.\r\n"
EIO, EFBIG, EPIPE, DISK_FULL = 5, 27, 32, 101


# The sequential reference -------------------------------------------------------------------

def marks(record):
    """The quote marks of a record and the commas after its second quote mark."""
    quotes = record.count(b'"')
    if quotes < 2:
        return quotes, 0
    second = record.index(b'"', record.index(b'"') + 1)
    return quotes, record[second + 1:].count(b",")


def fault_blocks(number, record):
    quotes, commas = marks(record)
    shown = b""
    for wrong, reason, count in ((quotes > 2, b"too many quote marks", quotes),
                                 (quotes < 2, b"too few quote marks", quotes),
                                 (commas > 4, b"too many commas", commas),
                                 (commas < 4, b"too few commas", commas)):
        if wrong:
            shown += b"[%d] %s\r\n    (%s   %d)\r\n\r\n" % (number, record, reason, count)
    return shown


class Reference:
    """What a sequential run shows for data whose reads fail from byte bad_spot on (None: never):
    the report, the exit status, and for each record the data offset where its line ended with
    the length of the report after it, so that a write limit can be placed against the data."""

    def __init__(self, data, bad_spot=None):
        fails = bad_spot is not None and bad_spot <= len(data)
        readable = data[:bad_spot] if fails else data
        stop = readable.find(bytes([END_OF_DATA]))
        if stop >= 0:  # the data ends before the bad spot, which is never read
            readable, fails = readable[:stop], False
        report, errors, number, at = [HEADER], 0, 0, 0
        self.progress = []
        length = len(HEADER)
        while True:
            if at > 0 and readable[at - 1:at] == b"\r" and readable[at:at + 1] == b"\n":
                at += 1
            if at == len(readable):
                break
            line_end = readable.find(b"\r", at)
            if line_end < 0 and fails:
                break  # the record being read when the read failed is not judged
            line = readable[at:] if line_end < 0 else readable[at:line_end]
            number += 1
            shown = fault_blocks(number, line[:RECORD])
            errors += shown.count(b"\r\n\r\n")
            report.append(shown)
            length += len(shown)
            at = len(readable) if line_end < 0 else line_end + 1
            self.progress.append((at, length))
        if fails:
            report.append(READ_FAILED)
            self.status = EIO
        else:
            report.append(b" total number of errors:   %d\r\n  features tested:         %d\r\n"
                          % (errors, number))
            self.status = 0
        self.report = b"".join(report)

    def data_after_report(self, length):
        """The end of the first line after which the report is longer than length."""
        return next(at for at, shown in self.progress if shown > length)


# The data files ---------------------------------------------------------------------------

def good(rng, size):
    """A well-formed line of size bytes with its line end."""
    body = b'"%s",1,2,3,4' % bytes(rng.choice(b"abcdefghij ") for _ in range(max(size - 14, 0)))
    return body[:max(size - 2, 12)] + b"\r\n" if size >= 14 else b'"",1,2,3,4\r\n'


def faulty(rng):
    return rng.choice([b'"Uluru",NT\r\n', b'no quotes at all\r\n', b'"a"b"c",1,2,3,4\r\n',
                       b'"x",1,2,3,4,5,6\r\n', b'"line\nfeed",1\r\n', b'"lone cr",1,2\r'])


def fixed_records():
    """Well-formed 64-byte lines: every block edge falls between two lines."""
    line = b'"Mount Kosciuszko",NSW,-36.4559,148.2636,peak'
    line += b"x" * (62 - len(line)) + b"\r\n"
    return line * (5 * BLOCK // 64 + 100)


def varied_records():
    """Lines of every length up to past a record, faulty ones among them; a line longer than a
    record crosses the second block edge."""
    rng = random.Random(7)
    data = bytearray()
    while len(data) < 4 * BLOCK + 5000:
        if 2 * BLOCK - 300 < len(data) < 2 * BLOCK - 100:
            data += b'"long",1,2,3,4' + b"L" * 600 + b"\r\n"
        elif rng.random() < 0.1:
            data += faulty(rng)
        else:
            data += good(rng, rng.randrange(14, 300))
    return bytes(data)


def mostly_faulty():
    """A report longer than the data: several buffers, each handed over while the data is read.
    An end-of-data byte stands near the end, with more lines after it."""
    rng = random.Random(11)
    data = bytearray()
    while len(data) < 4 * BLOCK:
        data += faulty(rng) if rng.random() < 0.9 else good(rng, rng.randrange(14, 80))
    data += b"\x1a" + b'"after the end",1\r\n' * 100
    return bytes(data)


def bad_spots(data):
    """The block edges and one byte either side, both ends of the data, the line end that
    crosses each edge split between its carriage return and line feed, inside the longest line,
    at and after an end-of-data byte."""
    spots = {0, 1, len(data) - 1, len(data), len(data) + 1}
    for edge in range(BLOCK, len(data) + 1, BLOCK):
        spots |= {edge - 1, edge, edge + 1}
        cr_lf = data.find(b"\r\n", edge)
        if cr_lf >= 0:
            spots.add(cr_lf + 1)
    longest = max(data.split(b"\r"), key=len)
    spots.add(data.find(longest) + 300)
    stop = data.find(bytes([END_OF_DATA]))
    if stop >= 0:
        spots |= {stop, stop + 1}
    return sorted(spots)


# Running featchk ----------------------------------------------------------------------------

def processor_sets():
    everything = sorted(os.sched_getaffinity(0))
    sets = [("one processor", everything[:1])]
    if len(everything) >= 2:
        sets.append(("two processors", everything[:2]))
    return sets


def run(program, folder, processors, stdout=subprocess.PIPE, file_size=None):
    """featchk in folder, in a session of its own (no terminal: the report is standard output)."""
    def limit():
        os.sched_setaffinity(0, processors)
        if file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
    done = subprocess.run([program], cwd=folder, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, start_new_session=True, preexec_fn=limit,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr


class BadSpotFileSystem:
    """The data file served with a bad spot: folder(N) holds it failing from byte N on."""

    def __init__(self, data):
        self.scratch = Path(tempfile.mkdtemp(prefix="bad-spot-"))
        self.data = self.scratch / "data"
        self.data.write_bytes(data)
        self.mount = self.scratch / "mount"
        self.mount.mkdir()

    def __enter__(self):
        if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
            self.remove()
            raise unittest.SkipTest("mounting the bad-spot file system needs root and /dev/fuse: "
                                    "NOT run")
        self.server = subprocess.Popen([FS, str(self.data), str(self.mount), "-f", "-o", "ro"],
                                       stderr=subprocess.PIPE)
        for _ in range(200):
            if os.path.ismount(self.mount) or self.server.poll() is not None:
                break
            time.sleep(0.05)
        if not os.path.ismount(self.mount):
            self.server.kill()
            reason = self.server.communicate()[1].decode().strip()
            self.remove()
            raise unittest.SkipTest("cannot mount the bad-spot file system (%s): NOT run" % reason)
        return self

    def folder(self, bad_spot):
        return self.mount / ("none" if bad_spot is None else str(bad_spot))

    def __exit__(self, *_):
        subprocess.run(["fusermount3", "-u", str(self.mount)])
        self.server.communicate(timeout=30)
        self.remove()

    def remove(self):
        for path in (self.data, self.mount):
            if path.is_dir():
                path.rmdir()
            elif path.exists():
                path.unlink()
        self.scratch.rmdir()


class FullDisk:
    """A tmpfs with room for exactly `room` bytes in the file that is opened for the report."""

    def __init__(self, room):
        self.room = room
        self.mount = Path(tempfile.mkdtemp(prefix="full-"))

    def __enter__(self):
        pages = self.room // 4096 + 1
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % (pages * 4096), "full",
                               str(self.mount)], stderr=subprocess.PIPE)
        if done.returncode != 0:
            self.mount.rmdir()
            raise unittest.SkipTest("cannot mount a small tmpfs (%s): NOT run"
                                    % done.stderr.decode().strip())
        self.file = self.mount / "report"
        self.padding = pages * 4096 - self.room
        self.file.write_bytes(b"#" * self.padding)
        return self

    def written(self):
        return self.file.read_bytes()[self.padding:]

    def __exit__(self, *_):
        subprocess.run(["umount", str(self.mount)])
        self.mount.rmdir()


# The cases --------------------------------------------------------------------------------

SHAPES = {"fixed-length records": fixed_records, "varied lengths": varied_records,
          "mostly faulty records": mostly_faulty}


class ReadFailures(unittest.TestCase):
    """Every bad spot ends the run as the sequential reading does: the records before it are
    judged, the one being read is not, and the run ends with 005 unless the data ended first."""

    def test_bad_spots(self):
        tried = 0
        for shape, make in SHAPES.items():
            data = make()
            with BadSpotFileSystem(data) as fs:
                for bad_spot in [None, *bad_spots(data)]:
                    want = Reference(data, bad_spot)
                    for program in PROGRAMS:
                        for processors, cpus in processor_sets():
                            with self.subTest(shape=shape, bad_spot=bad_spot,
                                              program=Path(program).name, on=processors):
                                status, out, err = run(program, fs.folder(bad_spot), cpus)
                                self.assertEqual(err, b"")
                                self.assertEqual(status, want.status)
                                self.assertTrue(out == want.report, first_difference(
                                    out, want.report))
                                tried += 1
        print("read failures: %d runs" % tried, file=sys.stderr)


def first_difference(got, want):
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return "reports differ at byte %d of %d/%d: got %r, want %r" % (
        at, len(got), len(want), got[at:at + 60], want[at:at + 60])


class RefusedWrites(unittest.TestCase):
    """The report refused at and around each hand-over of its buffer: the bytes before the
    refusal arrive, and the run ends with the refusal's code, also when a read would fail later
    in the data; a read failing before the refusal is reached decides instead."""

    @classmethod
    def setUpClass(cls):
        cls.data = mostly_faulty()
        cls.whole = Reference(cls.data)
        cls.program = PROGRAMS[-1]
        limits = {0, 100, len(cls.whole.report) - 1}
        for edge in range(BLOCK, len(cls.whole.report), BLOCK):
            limits |= {edge - 400, edge - 1, edge, edge + 1, edge + 4096}
        cls.limits = sorted(limits)

    def cases(self, limit):
        """The data's bad spots to try with a refusal at limit, with what decides the run: none;
        one after the buffer holding the limit is handed over; one whose failure report is
        written whole before the limit."""
        yield None, None
        if limit + BLOCK + 400 < len(self.whole.report) - 100:
            yield self.whole.data_after_report(limit + BLOCK + 400), None
        if limit > len(HEADER) + len(READ_FAILED) + 400:
            spot = max(at for at, shown in self.whole.progress
                       if shown + len(READ_FAILED) + 300 < limit)
            yield spot, Reference(self.data, spot)

    def check(self, how, limit, refused_code, bad_spot, earlier, processors, got_status, got):
        with self.subTest(how=how, limit=limit, bad_spot=bad_spot, on=processors):
            if earlier is not None:  # the read fails before the refusal: all of it arrives
                self.assertEqual((got_status, got), (EIO, earlier.report))
            elif limit >= len(self.whole.report):
                self.assertEqual((got_status, got), (0, self.whole.report))
            else:
                self.assertEqual(got_status, refused_code)
                self.assertTrue(got == self.whole.report[:limit],
                                first_difference(got, self.whole.report[:limit]))

    def test_full_disk_and_file_size_limit(self):
        with BadSpotFileSystem(self.data) as fs:
            for limit in self.limits:
                for bad_spot, earlier in self.cases(limit):
                    for processors, cpus in processor_sets():
                        with FullDisk(limit) as disk, open(disk.file, "ab") as out:
                            status, _, _ = run(self.program, fs.folder(bad_spot), cpus, out)
                            written = disk.written()
                        self.check("full disk", limit, DISK_FULL, bad_spot, earlier, processors,
                                   status, written)
                        with tempfile.TemporaryFile() as out:
                            status, _, _ = run(self.program, fs.folder(bad_spot), cpus, out,
                                               file_size=limit)
                            out.seek(0)
                            self.check("file-size limit", limit, EFBIG, bad_spot, earlier,
                                       processors, status, out.read())

    def test_reader_gone(self):
        """The reader takes `limit` bytes and goes. The pipe holds one page, so that the run is
        refused once more than a page follows the limit."""
        with BadSpotFileSystem(self.data) as fs:
            for limit in self.limits:
                if limit < len(self.whole.report) <= limit + 8192:
                    continue  # whether the rest fits the pipe is a matter of timing
                for bad_spot, earlier in self.cases(limit):
                    for processors, cpus in processor_sets():
                        read_end, write_end = os.pipe()
                        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
                        taken = []
                        reader = threading.Thread(target=take, args=(read_end, limit, taken))
                        reader.start()
                        status, _, _ = run(self.program, fs.folder(bad_spot), cpus, write_end)
                        os.close(write_end)
                        reader.join()
                        self.check("reader gone", limit, EPIPE, bad_spot, earlier, processors,
                                   status, b"".join(taken))


def take(fd, limit, taken):
    """Reads limit bytes from fd (fewer at its end), then closes it."""
    got = 0
    while got < limit:
        piece = os.read(fd, min(65536, limit - got))
        if not piece:
            break
        taken.append(piece)
        got += len(piece)
    os.close(fd)


def main():
    global FS, PROGRAMS
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    FS = str(Path(sys.argv[1]).resolve())
    rest = sys.argv[2:]
    while rest and not rest[0].startswith("-"):
        PROGRAMS.append(str(Path(rest.pop(0)).resolve()))
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped else 0)


if __name__ == "__main__":
    main()
