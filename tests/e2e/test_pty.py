"""The program's exact bytes and its faults, on a pseudo-terminal of its own
and with its input and output redirected."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

from harness import BANNER_BYTES, CLEAR, PROGRAM, PtyRun, process_gone, split_passes


class OnAPseudoTerminal(unittest.TestCase):
    def start(self, **options):
        run = PtyRun(**options)
        self.addCleanup(run.close)
        run.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")
        return run

    def test_every_pass_is_whole_and_75_bytes_even_under_a_storm_of_signals(self):
        run = self.start()
        run.type(b"x")
        run.wait_for_output(lambda out: out.count(b"starship time") >= 5, what="a few passes")
        for _ in range(3000):
            os.kill(run.process.pid, signal.SIGWINCH)
            os.kill(run.process.pid, signal.SIGCONT)
        run.type(b"q")
        self.assertEqual(run.wait(), 0)
        run.reader.join(2)
        passes = split_passes(run.written())
        self.assertGreater(len(passes), 5)
        self.assertEqual({pass_.end() - pass_.start() for pass_ in passes}, {75})
        self.assertEqual(run.left_input(), b"q")
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_start_keys_as_terminals_send_them(self):
        # (bytes typed in one burst, whether the display goes on after its first pass)
        cases = [
            ("letter", b"x", True),
            ("lone escape", b"\x1b", True),
            ("e acute", "é".encode(), True),
            ("emoji", "😀".encode(), True),
            ("cursor up", b"\x1b[A", False),
            ("cursor up, application mode", b"\x1bOA", False),
            ("f1", b"\x1bOP", False),
            ("ctrl f5", b"\x1b[15;5~", False),
            ("alt x", b"\x1bx", False),
            ("alt cursor up", b"\x1b\x1b[A", False),
            ("alt e acute", b"\x1b\xc3\xa9", False),
            ("alt escape", b"\x1b\x1b", False),
            ("broken sequence", b"\x1b[1\x01", False),
            ("typed ahead", b"ab", False),
        ]
        for name, key, goes_on in cases:
            with self.subTest(name):
                run = self.start()
                run.type(key)
                if goes_on:
                    run.wait_for_output(lambda out: out.count(b"starship time") >= 3, what="passes")
                    time.sleep(0.2)
                    self.assertIsNone(run.process.poll(), "the start key also ended the display")
                    run.type(b"q")
                self.assertEqual(run.wait(), 0)
                run.reader.join(2)
                passes = split_passes(run.written())
                if goes_on:
                    self.assertGreater(len(passes), 3)
                    self.assertEqual(run.left_input(), b"q")
                else:
                    self.assertEqual(len(passes), 1)
                    self.assertEqual(run.left_input(), b"b" if name == "typed ahead" else b"")
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_an_interrupt_sent_with_kill_discards_the_keys_waiting(self):
        # Typed, Ctrl-C has the terminal flush the input itself; sent with
        # kill, only the program's own flush leaves nothing for the shell.
        run = self.start()
        run.type(b"x")
        run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
        run.stop()
        run.type(b"abc")
        os.kill(run.process.pid, signal.SIGINT)
        os.kill(run.process.pid, signal.SIGCONT)
        self.assertEqual(run.wait(), 255)
        run.reader.join(2)
        self.assertTrue(run.written().endswith(b"^C\r\n"))
        self.assertEqual(run.left_input(), b"")
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_the_break_is_acted_on_after_the_next_row_is_shown(self):
        # Noted while the program is stopped after a whole pass, so in a
        # wait or the key test: "^C" must follow the next normal row, never
        # the starship row that ended the pass. Three times over, so that
        # acting on it anywhere else cannot pass by luck.
        placed = 0
        while placed < 3:
            run = self.start()
            run.type(b"x")
            run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
            run.stop()
            time.sleep(0.1)
            if not run.written().endswith(b"starship time\r\n"):
                os.kill(run.process.pid, signal.SIGCONT)
                run.close()
                continue  # stopped between the two rows: try again
            shown = len(run.written())
            os.kill(run.process.pid, signal.SIGINT)
            os.kill(run.process.pid, signal.SIGCONT)
            self.assertEqual(run.wait(), 255)
            run.reader.join(2)
            self.assertRegex(run.written()[shown:],
                             rb"^\x1b\[HIt is now \d\d:\d\d:\d\d\.\d\d normal time\r\n\^C\r\n$")
            run.close()
            placed += 1

    def test_keys_waiting_when_the_modes_are_taken_are_kept(self):
        with self.subTest("start key typed before the program starts"):
            run = PtyRun(typed_ahead=b"x")
            self.addCleanup(run.close)
            run.wait_for_output(lambda out: out.count(b"starship time") >= 3, what="the display")
            run.type(b"q")
            self.assertEqual(run.wait(), 0)
            self.assertEqual(run.left_input(), b"q")
        # Taken again when continued; three times, as the key test could
        # come first by luck.
        for attempt in range(3):
            with self.subTest("key typed while stopped", attempt=attempt):
                run = self.start()
                run.type(b"x")
                run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
                run.stop()
                run.type(b"q")
                os.kill(run.process.pid, signal.SIGCONT)
                self.assertEqual(run.wait(), 0)
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_rows_arrive_whole_through_a_non_blocking_terminal_that_fills_up(self):
        # Each time the reader stalls the terminal fills up, and the row
        # being written goes only partly: the rest must follow it.
        run = PtyRun(nonblocking=True)
        self.addCleanup(run.close)
        run.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")
        run.type(b"x")
        for _ in range(3):
            run.stall_reader()
            passes = len(run.written()) // 75
            run.go_on_reading()
            run.wait_for_output(lambda out: len(out) // 75 > passes + 5, what="passes after the stall")
        run.type(b"q")
        self.assertEqual(run.wait(), 0)
        run.reader.join(2)
        self.assertGreater(len(split_passes(run.written())), 10)
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_the_display_keeps_its_pace_under_a_stream_of_signals(self):
        # A SIGWINCH every fraction of a millisecond cuts every wait short:
        # each must sleep only what is left of it. About 270 passes fit in
        # the two seconds; a wait begun again in full would leave none.
        run = self.start()
        run.type(b"x")
        run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
        before = run.written().count(b"starship time")
        end = time.monotonic() + 2
        while time.monotonic() < end:
            os.kill(run.process.pid, signal.SIGWINCH)
            time.sleep(0.0002)
        during = run.written().count(b"starship time") - before
        run.type(b"q")
        self.assertEqual(run.wait(), 0)
        self.assertGreater(during, 50)

    def test_ctrl_c_discards_keys_typed_ahead(self):
        run = self.start()
        run.type(b"x")
        run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
        run.stop()
        run.type(b"abc\x03")
        os.kill(run.process.pid, signal.SIGCONT)
        self.assertEqual(run.wait(), 255)
        run.reader.join(2)
        self.assertTrue(run.written().endswith(b"^C\r\n"))
        self.assertEqual(run.left_input(), b"")
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_signals_are_heard_while_the_terminal_takes_no_output(self):
        for nonblocking in (False, True):
            with self.subTest(nonblocking=nonblocking):
                run = PtyRun(nonblocking=nonblocking)
                self.addCleanup(run.close)
                run.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")
                run.type(b"x")
                run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
                run.stall_reader()
                os.kill(run.process.pid, signal.SIGTERM)
                self.assertEqual(run.wait(2), -signal.SIGTERM)
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_a_file_size_limit_is_a_write_error_with_status_1(self):
        import resource

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

        with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
            run = PtyRun(stdout=output, stderr=errors, preexec=limit, typed_ahead=b"x")
            self.addCleanup(run.close)
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            self.assertEqual(errors.read(), b"starship-clock: cannot write to the terminal: File too large\n")
            self.assertEqual(run.modes_now(), run.modes_before)
            output.seek(0)
            self.assertEqual(len(output.read()), 1024)

    def test_a_terminal_that_goes_away_with_hangups_ignored_fails_with_status_1(self):
        with tempfile.TemporaryFile() as errors:
            run = self.start(stderr=errors, preexec=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
            run.type(b"x")
            run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
            os.close(run.master)
            self.assertTrue(process_gone(run.process.pid, 1.0), "still running a second later")
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            self.assertEqual(errors.read(), b"starship-clock: cannot write to the terminal: Input/output error\n")

    def test_output_that_cannot_be_written_fails_with_status_1_and_gives_the_terminal_back(self):
        with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as errors:
            run = PtyRun(stdout=full, stderr=errors)
            self.addCleanup(run.close)
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            self.assertEqual(errors.read(), b"starship-clock: cannot write to the terminal: No space left on device\n")
            self.assertEqual(run.modes_now(), run.modes_before)


class WithoutATerminal(unittest.TestCase):
    def run_program(self, stdin, stdout=subprocess.PIPE):
        return subprocess.run([PROGRAM], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=10)

    def test_end_of_input_counts_as_a_waiting_key(self):
        for name, stdin in (("/dev/null", subprocess.DEVNULL), ("closed", None)):
            with self.subTest(name):
                if stdin is None:
                    done = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, timeout=10, preexec_fn=lambda: os.close(0))
                else:
                    done = self.run_program(stdin)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_holding_one_key_starts_and_ends_after_one_pass(self):
        done = subprocess.run([PROGRAM], input=b"x", stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_that_stays_open_runs_until_its_next_key(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(process.kill)
        process.stdin.write(b"x")
        process.stdin.flush()
        time.sleep(0.5)
        self.assertIsNone(process.poll())
        process.stdin.write(b"q")
        process.stdin.close()
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(10), 0)
        self.assertGreater(len(split_passes(output)), 10)

    def test_output_to_a_full_disk_or_a_closed_pipe_fails_with_status_1(self):
        with open("/dev/full", "wb") as full:
            done = self.run_program(subprocess.DEVNULL, stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: No space left on device\n")
        reader, writer = os.pipe()
        os.close(reader)
        done = self.run_program(subprocess.DEVNULL, stdout=writer)
        os.close(writer)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: Broken pipe\n")


if __name__ == "__main__":
    unittest.main()
