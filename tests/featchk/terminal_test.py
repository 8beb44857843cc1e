#!/usr/bin/env python3
"""featchk on a real terminal: a tmux pane of 80 by 24 on a private server.

Each test writes a data file and a small shell script that runs featchk in the pane with its
standard output sent to a file, and records the exit status and `stty -g` before and after.

    terminal_test.py [--emulator COMMAND] FEATCHK [UNITTEST OPTIONS]

With --emulator (for example qemu-aarch64) featchk runs through that command, as for a program
built for another processor.
"""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

PROGRAM = None
EMULATOR = ""  # shell words in front of PROGRAM, each followed by a blank
WIDTH, HEIGHT = 80, 24
HEADER = ["", "Quorvex  feature data error test in data file    VANTREL.DOC", "", ""]


def totals(errors, features):
    return [f" total number of errors:   {errors}", f"  features tested:         {features}"]


def wait_for(what, condition, timeout=20):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class Terminal(unittest.TestCase):
    runs = 0

    def start(self, data, locale="C.UTF-8", command=None, body=None):
        """Runs featchk in a fresh pane on the data file's bytes, a FIFO when data is None, or
        a link to the path when data is a Path. body, when given, is the script's part that
        runs featchk and writes status.new."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.path = Path(folder.name)
        Terminal.runs += 1
        self.socket = f"featchk-test-{os.getpid()}-{Terminal.runs}"
        self.addCleanup(subprocess.run, ["tmux", "-L", self.socket, "kill-server"],
                        stderr=subprocess.DEVNULL)
        data_file = self.path / "Vantrel.doc"
        if data is None:
            os.mkfifo(data_file)
        elif isinstance(data, Path):
            data_file.symlink_to(data)
        else:
            data_file.write_bytes(data)
        run = command or f"{EMULATOR}'{PROGRAM}'"
        body = body or f"{run} > stdout\necho $? > status.new"
        (self.path / "run.sh").write_text(f"""
cd '{self.path}'
echo text from before the run
stty -g > before
{body}
read -t 1 leftover; echo "[$leftover]" > typed
stty -g > after
mv status.new status
exec sleep 600
""")
        environment = dict(os.environ, LC_ALL=locale, LANG=locale)
        # tmux starts the pane with SIGTTIN and SIGTTOU ignored, which a shell cannot undo for
        # its jobs: they get their default action back, as on a login's terminal.
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", str(WIDTH), "-y", str(HEIGHT), "-s", "featchk",
                        "env --default-signal=SIGTTIN,SIGTTOU "
                        f"bash --noprofile --norc '{self.path}/run.sh'"],
                       env=environment, check=True)

    def finish(self):
        """Waits for the run's end; returns the exit status and the screen's rows."""
        status = self.path / "status"
        wait_for("the end of the run", status.exists)
        self.assertEqual((self.path / "after").read_text(), (self.path / "before").read_text(),
                         "the terminal's settings are not restored")
        return int(status.read_text().split()[0]), self.screen()

    def settings_now(self):
        tty = subprocess.run(["tmux", "-L", self.socket, "display-message", "-p", "-t", "featchk",
                              "#{pane_tty}"], capture_output=True, check=True).stdout.decode()
        return subprocess.run(["stty", "-g", "-F", tty.strip()], capture_output=True,
                              check=True).stdout.decode()

    def screen(self, history=False):
        extra = ["-S", "-"] if history else []
        shown = subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-p", "-t", "featchk",
                                *extra], capture_output=True, check=True).stdout.decode()
        rows = shown.split("\n")[:-1]
        while rows and rows[-1] == "":
            rows.pop()
        return rows

    def keys(self, *keys):
        subprocess.run(["tmux", "-L", self.socket, "send-keys", "-t", "featchk", *keys],
                       check=True)

    def open_fifo(self, name="Vantrel.doc"):
        """The writing end of the FIFO, once featchk has opened it for reading."""
        def opened():
            try:
                self.fifo = os.open(self.path / name, os.O_WRONLY | os.O_NONBLOCK)
                return True
            except OSError:
                return False
        wait_for("featchk to open the data file", opened)
        self.addCleanup(lambda fifo=self.fifo: os.path.exists(f"/proc/self/fd/{fifo}")
                        and os.close(fifo))
        return self.fifo

    def finish_with_a_second_record(self):
        """Writes a second record to the FIFO and ends the data; checks the run's end."""
        os.write(self.fifo, b'"Uluru"\r\n')
        os.close(self.fifo)
        status, rows = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(rows[-5:], ['[2] "Uluru"', "    (too few commas   0)", ""]
                         + totals(2, 2))

    def test_report_on_the_cleared_screen_and_none_on_standard_output(self):
        self.start(b'"Uluru",NT,-25.3444,131.0369,rock\r\n"Kakadu",NT\r\n')
        status, rows = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(rows, HEADER + ['[2] "Kakadu",NT', "    (too few commas   1)", ""]
                         + totals(1, 2))
        self.assertEqual((self.path / "stdout").read_bytes(), b"")

    def test_record_bytes_as_glyphs_and_control_bytes_acting_as_on_the_console(self):
        # A tab, an escape sequence, a line feed inside the record, a backspace, a bell, a
        # letter above 0x7F and a zero byte.
        data = b'"A\tB\x1b[2J",x\nyz\r\n"Back",sp\x08ace\x07!\x82\x00|\r\n'
        for locale, first, second in [
                ("C.UTF-8", '[1] "A○B←[2J",x', '[2] "Back",sace!é |'),
                ("C", '[1] "A?B?[2J",x', '[2] "Back",sace!??|')]:
            with self.subTest(locale):
                self.start(data, locale)
                status, rows = self.finish()
                self.assertEqual(status, 0)
                # The line feed goes one row down without going back to the left edge.
                self.assertEqual(rows[4:10], [first, " " * len(first) + "yz",
                                              "    (too few commas   1)", "", second,
                                              "    (too few commas   1)"])

    def test_a_long_record_wraps_at_the_right_edge(self):
        record = b'"Great Dividing Range",QLD' + b"".join(b"%03d," % n for n in range(57))
        self.start(record[:255] + b"\r\n")
        status, rows = self.finish()
        self.assertEqual(status, 0)
        shown = "[1] " + record[:255].decode()
        self.assertEqual(rows[4:8], [shown[0:80], shown[80:160], shown[160:240], shown[240:]])

    def test_a_report_longer_than_the_screen_scrolls_with_the_totals_last(self):
        count = 12
        self.start(b"".join(b'"Feature %d",1,2\r\n' % n for n in range(1, count + 1)))
        status, rows = self.finish()
        self.assertEqual(status, 0)
        report = HEADER[:]
        for n in range(1, count + 1):
            report += [f'[{n}] "Feature {n}",1,2', "    (too few commas   2)", ""]
        report += totals(count, count)
        self.assertEqual(rows, report[-HEIGHT + 1:])
        self.assertEqual(self.screen(history=True)[-len(report):], report)

    def test_keyboard_break_ends_the_run_at_once_while_it_waits_for_data(self):
        self.start(None)
        self.open_fifo()
        os.write(self.fifo, b'"Kakadu",NT\r\n')
        wait_for("the first block", lambda: '[1] "Kakadu",NT' in self.screen())
        self.keys("typed ahead", "Enter", "C-c")
        status, rows = self.finish()
        self.assertEqual(status, 255)
        self.assertEqual(rows[4:], ['[1] "Kakadu",NT', "    (too few commas   1)", "", "^C"])
        self.assertEqual((self.path / "typed").read_text(), "[]\n", "typed-ahead input kept")

    def test_keyboard_break_ends_the_run_while_it_reads_data_that_never_ends(self):
        self.start(Path("/dev/zero"))
        wait_for("the header", lambda: HEADER[1] in self.screen())
        self.keys("C-c")
        status, rows = self.finish()
        self.assertEqual((status, rows), (255, HEADER + ["^C"]))

    def test_suspended_run_gives_the_settings_back_and_takes_them_again(self):
        # A shell with job control: Ctrl-Z stops featchk, the script notes the settings and
        # brings it back with fg.
        self.start(None, body=f"set -m\n{EMULATOR}'{PROGRAM}' > stdout\nstty -g > stopped\n"
                              "fg > /dev/null\necho $? > status.new\nset +m")
        self.open_fifo()
        os.write(self.fifo, b'"Kakadu",NT\r\n')
        wait_for("the first block", lambda: '[1] "Kakadu",NT' in self.screen())
        during = self.settings_now()
        self.keys("C-z")
        wait_for("the stop", (self.path / "stopped").exists)
        time.sleep(0.2)
        self.assertEqual((self.path / "stopped").read_text(),
                         (self.path / "before").read_text(), "settings kept while stopped")
        wait_for("the settings taken again", lambda: self.settings_now() == during)
        self.finish_with_a_second_record()

    def test_carriage_returns_stay_carriage_returns_under_ocrnl(self):
        # With ocrnl the terminal would turn each carriage return into a line feed: a report
        # written double-spaced and stepping right. The setting is the user's again afterwards.
        self.start(b'"Uluru",NT\r\n"Kakadu",NT,1,2,3\r\n',
                   body=f"stty ocrnl\nstty -g > set\n{EMULATOR}'{PROGRAM}' > stdout\n"
                        "echo $? > status.new\nstty -g > restored\nstty -ocrnl")
        status, rows = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(rows, HEADER + ['[1] "Uluru",NT', "    (too few commas   1)", ""]
                         + totals(1, 2))
        self.assertEqual((self.path / "restored").read_text(), (self.path / "set").read_text())

    def test_settings_read_in_the_foreground_are_the_ones_restored(self):
        # Started in the background while the terminal does not echo (as under a shell's line
        # editor), the run waits until it is brought to the foreground, where the terminal
        # echoes again: that is what it finds and gives back. The job notes the settings left
        # behind before the shell, which restores its own after a job, sees them. (The stop
        # from the background stops the job's whole process group, the job's shell with it.)
        self.start(b'"Uluru",NT\r\n', body=f"""set -m
stty -echo
sh -c '{EMULATOR}"$0" > stdout; echo $? > status.new; stty -g > left' '{PROGRAM}' &
until [ "$(cut -d' ' -f3 /proc/$!/stat)" = T ]; do sleep 0.05; done
stty echo
fg > /dev/null
set +m""")
        status, rows = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(rows[-5:], ['[1] "Uluru",NT', "    (too few commas   1)", ""]
                         + totals(1, 1))
        self.assertEqual((self.path / "left").read_text(), (self.path / "before").read_text(),
                         "the settings from the background restored")

    def test_continued_in_the_background_it_stops_before_changing_the_terminal(self):
        # Ctrl-Z, then bg: the run would take the terminal's settings again from the
        # background; it stops instead until fg brings it back.
        self.start(None, body=f"""set -m
{EMULATOR}'{PROGRAM}' > stdout
jobs -p > pid
bg > /dev/null
until [ -e go ]; do sleep 0.05; done
fg > /dev/null
echo $? > status.new
set +m""")
        self.open_fifo()
        os.write(self.fifo, b'"Kakadu",NT\r\n')
        wait_for("the first block", lambda: '[1] "Kakadu",NT' in self.screen())
        before = (self.path / "before").read_text()
        self.keys("C-z")
        wait_for("the job's process", lambda: (self.path / "pid").exists()
                 and (self.path / "pid").read_text().strip())
        stat = Path(f"/proc/{(self.path / 'pid').read_text().split()[0]}/stat")
        time.sleep(0.5)
        self.assertEqual(stat.read_text().split()[2], "T", "not stopped in the background")
        self.assertEqual(self.settings_now(), before, "settings changed from the background")
        (self.path / "go").touch()
        wait_for("the settings taken again", lambda: self.settings_now() != before)
        self.finish_with_a_second_record()

    def test_a_read_interrupted_by_a_signal_goes_on(self):
        # A continue signal while featchk waits for data: its handler (which takes the
        # settings again) returns into the read of the data file, which the kernel then makes
        # again. The report is whole, and the return from the handler hands back no EINTR (the
        # read is made again whether or not the code would try it again; other calls that can
        # wait, such as setting the terminal once its output is drained, rely on that).
        if EMULATOR or shutil.which("strace") is None:
            self.skipTest("needs strace on a program of this processor")
        # LeakSanitizer cannot run under strace.
        self.start(None, command="sh -c 'echo $$ > pid; ASAN_OPTIONS=detect_leaks=0 exec strace "
                                 f"-f -qq -o trace -e trace=read,rt_sigreturn \"{PROGRAM}\"'")
        self.open_fifo()
        os.write(self.fifo, b'"Kakadu",NT\r\n')
        wait_for("the first block", lambda: '[1] "Kakadu",NT' in self.screen())
        tracer = (self.path / "pid").read_text().strip()
        featchk = int(Path(f"/proc/{tracer}/task/{tracer}/children").read_text().split()[0])
        waiting = Path(f"/proc/{featchk}/wchan")
        wait_for("the read to wait", lambda: "pipe_read" in waiting.read_text())
        os.kill(featchk, signal.SIGCONT)
        wait_for("the continue", lambda: "--- SIGCONT" in (self.path / "trace").read_text())
        self.finish_with_a_second_record()
        trace = (self.path / "trace").read_text()
        self.assertIn("ERESTARTSYS", trace, "no read was interrupted")
        self.assertNotIn("EINTR", trace)

    def test_a_second_run_waits_for_the_first_to_end(self):
        if EMULATOR:
            self.skipTest("qemu-user does not hand on the terminal's device number (TIOCGDEV)")
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for name in "ab":
            os.mkfifo(Path(folder.name) / f"{name}.doc")
        body = "\n".join(f"mkdir {name}; ln -s '{folder.name}/{name}.doc' {name}/Vantrel.doc"
                          for name in "ab")
        body += f"""
(cd a && exec {EMULATOR}'{PROGRAM}' > ../stdout.a) & first=$!
(cd b && exec {EMULATOR}'{PROGRAM}' > ../stdout.b); second=$?
wait $first; echo "$? $second" > status.new"""
        self.start(b"", body=body)
        first = self.open_fifo("a/Vantrel.doc")
        os.write(first, b'"First",1\r\n')
        wait_for("the first run's block", lambda: '[1] "First",1' in self.screen())
        second = self.open_fifo("b/Vantrel.doc")
        os.write(second, b'"Second",1\r\n')
        time.sleep(0.5)
        self.assertEqual(self.screen()[4:], ['[1] "First",1', "    (too few commas   1)"],
                         "the second run did not wait")
        os.close(first)
        os.close(second)
        status, rows = self.finish()
        self.assertEqual((self.path / "status").read_text(), "0 0\n")
        self.assertEqual(rows, HEADER + ['[1] "Second",1', "    (too few commas   1)", ""]
                         + totals(1, 1))

    def test_record_bytes_cannot_send_control_sequences_to_standard_output(self):
        # Without a controlling terminal the report goes to standard output, here the pane.
        data = b'"\x1b]2;Hijacked\x07",1\r\n"\x1b[31mRed",1\r\n"\x1b[2JCleared",1\r\n'
        self.start(data, command=f"sh -c 'exec setsid -w {EMULATOR}\"{PROGRAM}\" > /dev/tty'")
        status, rows = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(rows[0], "text from before the run", "the screen was cleared")
        self.assertEqual([row for row in rows if row.startswith("[")],
                         ['[1] "←]2;Hijacked",1', '[2] "←[31mRed",1', '[3] "←[2JCleared",1'])
        coloured = subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-p", "-e", "-t",
                                   "featchk"], capture_output=True, check=True).stdout
        self.assertNotIn(b"\x1b[31m", coloured)
        title = subprocess.run(["tmux", "-L", self.socket, "display-message", "-p", "-t",
                                "featchk", "#{pane_title}"], capture_output=True, check=True)
        self.assertNotIn(b"Hijacked", title.stdout)

    def test_a_run_time_failure_reported_on_standard_output_and_settings_restored(self):
        # Reading a process's own memory at offset 0 fails with EIO.
        self.start(Path("/proc/self/mem"))
        status, rows = self.finish()
        self.assertEqual((status, rows), (5, HEADER[:2]))
        self.assertEqual((self.path / "stdout").read_bytes(),
                         b"Runtime error 005 at 0001:0020.\r\n")

    def test_settings_restored_when_the_run_is_ended_by_a_signal(self):
        for ending in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(ending.name):
                self.start(None, command=f"sh -c 'echo $$ > pid; exec {EMULATOR}\"{PROGRAM}\"'")
                self.open_fifo()
                wait_for("the header", lambda: HEADER[1] in self.screen())
                os.kill(int((self.path / "pid").read_text()), ending)
                status, _ = self.finish()
                self.assertEqual(status, 128 + ending)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--emulator"]:
        EMULATOR = "".join(f"{word} " for word in shlex.split(sys.argv.pop(2)))
        sys.argv.pop(1)
    PROGRAM = str(Path(sys.argv.pop(1)).resolve())
    unittest.main()
