"""The program as a job of a shell with job control: Ctrl-Z, fg, bg, kill.

The program as a job of an interactive shell with job control: stopped
with Ctrl-Z and resumed with fg or bg, killed while stopped, started in
the background, and started with a stop signal ignored. Through all of it
the terminal's modes are the shell's whenever the shell has the terminal."""
import os
import re
import shlex
import signal
import sys
import termios
import time
import unittest

from harness.ending import end_with_a_key
from harness.files import folder
from harness.output import BANNER, BANNER_BYTES, CLEAR, NORMAL_ROW, both_rows, rows_alone
from harness.poll import poll, scaled
from harness.processes import (bytes_written, process_gone, process_state, wait_for_process_below, wait_for_state,
                               wake_ups)
from harness.program import PROGRAM, runs_the_program
from harness.pseudo_terminal import PseudoTerminal
from harness.pty_run import PtyRun, PtyTest
from harness.shell import Shell, ShellTest
from harness.screen import PassCount, passes_in

SHIM = os.environ.get("STARSHIP_PRELOAD_SHIM")


class CtrlZAndFg(ShellTest):
    """Ctrl-Z and fg under dash, the program the job itself, as when a
    person types its name."""

    shell_name = "dash"

    def test_ctrl_z_gives_the_shell_its_modes_and_fg_resumes_the_display(self):
        self.start_display()
        self.terminal.send("C-z")
        self.shell.wait_for_stopped()
        self.shell.type_line("echo typed-back; " + self.shell.save("stty -g", "stopped"))
        # The shell's echo is back: the command line shows as it is typed.
        self.shell.wait_for_line("$ echo typed-back;", "the shell's echo")
        self.terminal.wait_for(lambda lines: "typed-back" in lines, what="the command's output")
        self.shell.type_line("fg")
        moved = self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]), what="the display again")
        self.terminal.wait_for(lambda lines: lines[0] != moved[0] and NORMAL_ROW.match(lines[0]),
                               what="the clock to go on")
        # Enter ends it: the key stays for the shell, as an empty command
        # line (dash, which has no line editor, would take a q typed while
        # echo was off as the start of the next command).
        end_with_a_key(self, self.shell, "Enter")
        self.assertEqual(self.shell.file("stopped"), self.shell.file("before"))


class AnInterruptToAStoppedJob(ShellTest):
    """bash's kill -INT of a stopped job, which it sends no SIGCONT after."""

    def test_an_interrupt_sent_to_the_stopped_job_ends_it_once_continued_as_the_break_key(self):
        # The job stays stopped, as any job does, until fg or bg. After fg
        # the terminal is the job's, and the break writes "^C" there at
        # once, at the banner's key read as in the display; after bg it is
        # the shell's, and the break only ends the job, at once and without
        # a word, instead of stopping it again.
        for place in ("banner", "display"):
            for going_on in ("fg", "bg"):
                with self.subTest(place=place, going_on=going_on):
                    self.new_shell()
                    self.stop_the_clock(place)
                    self.shell.type_line("kill -INT %1")
                    if going_on == "fg":
                        self.shell.type_line("fg")
                        self.terminal.wait_for(lambda lines: "^C" in "".join(lines), what="^C")
                        self.shell.type_line("echo status=$?; " + self.shell.save("stty -g", "after"))
                        self.shell.wait_for_line("status=255")
                    else:
                        # wait ends when the job ends or stops again. One that
                        # stopped again is not left for the next case, nor is
                        # the notice of its end.
                        self.shell.type_line("bg; wait %%1; %s; %s; p=$(jobs -p %%1 2>/dev/null) && "
                                             "{ disown %%1; kill -KILL $p; } 2>/dev/null"
                                             % (self.shell.save("echo $?", "status"), self.shell.save("stty -g", "after")))
                        self.assertEqual(self.shell.take("status").strip(), "255", "not ended by the break")
                    self.assertEqual(self.shell.take("after"), self.shell.take("before"))
                    if going_on == "bg":
                        self.assertFalse(any("^C" in line for line in self.terminal.screen()))


class ThroughAStop(PtyTest):
    """What changes while the program is stopped, and what a burst of stops
    and continues, or a continue that overtakes a stop, leaves: in bash and
    in dash, in tmux, and under dash on a pseudo-terminal of its own, whose
    modes the test reads."""

    def shell(self, name):
        shell = Shell(name)
        self.addCleanup(shell.close)
        shell.clear_with_modes_saved()
        return shell

    def display_as_a_job(self, run, command=None):
        """The program typed at the prompt of start_shell's dash (or
        command, which runs it), a few passes shown; its pid."""
        pid = self.start_job(run, command)
        run.type(b"x")
        run.wait_for_passes(2)
        return pid

    def fg_and_an_end(self, run, pid):
        """fg at dash's prompt draws the display of the job (pid) anew, and
        a key ends it with 0."""
        clears = run.written().count(CLEAR)
        run.type(b"fg\n")
        run.wait_for_output(lambda out: out.count(CLEAR) > clears and b"starship time" in out.rsplit(CLEAR, 1)[1],
                            what="the display drawn anew after fg")
        self.an_end(run, pid)

    def an_end(self, run, pid):
        """A key ends the display of dash's job (pid) with 0."""
        # Enter, which dash then takes as an empty line.
        run.type(b"\r")
        self.assertTrue(process_gone(pid, 5), "the display went on")
        self.assertEqual(self.job_status(run), 0)

    def test_output_modes_changed_while_it_is_stopped_are_followed_after_fg(self):
        # What ends a row is read again with the modes: with onlcr turned
        # off while it was stopped, the rows still begin at column 1, and the
        # modes given back at the end are the ones the shell set.
        for name in ("bash", "dash"):
            for change in ("-onlcr", "-opost"):
                with self.subTest(shell=name, stty=change):
                    shell = self.shell(name)
                    shell.start_program()
                    shell.terminal.send("x")
                    shell.wait_for_display()
                    shell.terminal.send("C-z")
                    shell.wait_for_stopped()
                    shell.type_line("stty %s; %s" % (change, shell.save("stty -g", "before")))
                    shell.file("before")
                    shell.type_line("fg")
                    shell.terminal.wait_for(rows_alone, what="the rows alone after fg")
                    end_with_a_key(self, shell, "Enter")
                    shell.close()

    def test_output_modes_changed_while_it_is_stopped_by_sigstop_are_the_ones_given_back(self):
        # Stopped by SIGSTOP (kill, a debugger), which it cannot catch, it
        # keeps the display's modes, and stty changes only the output's.
        # After fg those are the modes to give back. Under dash on a
        # pseudo-terminal of its own, which leaves the modes as the job left
        # them; its prompt takes the line unechoed.
        run = self.start_shell()
        pid = self.display_as_a_job(run)
        os.kill(pid, signal.SIGSTOP)
        run.wait_for_output(stopped_at_the_prompt, what="the notice and the prompt")
        run.type(b"stty -onlcr\n")
        poll(lambda: not run.modes_now()[1] & termios.ONLCR, "stty -onlcr")
        left_by_stty = run.modes_now()
        self.fg_and_an_end(run, pid)
        self.assertEqual(run.modes_now(), left_by_stty, "not the modes stty left")

    def test_a_sigttin_sent_during_the_display_gives_the_shell_its_modes_before_fg(self):
        # Sent with kill, SIGTTIN stops the program as Ctrl-Z does: the
        # modes it found go back first. Under dash on a pseudo-terminal of
        # its own, which reads its commands in whatever modes it finds: at
        # its prompt what is typed echoes, before any fg. (After fg the
        # redraw hides whether the stop gave them back.)
        run = self.start_shell()
        found = run.modes_now()
        pid = self.display_as_a_job(run)
        os.kill(pid, signal.SIGTTIN)
        run.wait_for_output(stopped_at_the_prompt, what="the notice and the prompt")
        run.type(b"echo typed-$((6 * 7))\n")
        run.wait_for_output(lambda out: re.search(rb"typed-42\r?\n", out), what="the command's output")
        self.assertIn(b"$ echo typed-$((6 * 7))\r\n", run.written(), "the line typed at the prompt did not echo")
        self.assertEqual(run.modes_now(), found, "not the modes found, at the shell's prompt")
        self.fg_and_an_end(run, pid)
        self.assertEqual(run.modes_now(), found, "not the modes found, at the end")

    @unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
    def test_a_continue_that_comes_while_the_modes_go_back_for_a_stop_leaves_it_running(self):
        # SIGTSTP, and a SIGCONT while the modes go back for the stop, which
        # the preloaded library holds there for a second: the stop, held
        # pending until it goes, is dropped by the continue, as the kernel
        # drops a pending one. The job never stops (dash tells of none),
        # and the display goes on, drawn anew. Under dash, whose job the
        # stop would stop; tried again where the test was too slow for the
        # hold, and at the last try taken as it is.
        for attempt in range(3):
            notes = os.path.join(folder(self, "starship-shim-"), "notes")
            # A sanitizer's runtime would rather come first; here it cannot.
            asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
            command = " ".join(shlex.quote(part) for part in [
                "env", "LD_PRELOAD=" + SHIM, "STARSHIP_SHIM=slow-give-back", "STARSHIP_SHIM_NOTES=" + notes,
                "ASAN_OPTIONS=" + asan, PROGRAM])
            run = self.start_shell()
            found = run.modes_now()
            pid = self.display_as_a_job(run, command)
            clears = run.written().count(CLEAR)
            os.kill(pid, signal.SIGTSTP)
            poll(lambda: "holding" in shim_notes(notes), "the library to hold the modes' going back", every=0.005)
            os.kill(pid, signal.SIGCONT)
            if "held" not in shim_notes(notes) or attempt == 2:
                break
            run.close()

        def drawn_anew(out):
            if process_state(pid) == "T":
                raise AssertionError("stopped, though continued before the stop went: %r" % out[-300:])
            return out.count(CLEAR) > clears and passes_in(out.rsplit(CLEAR, 1)[1]) > 5

        run.wait_for_output(drawn_anew, what="the display drawn anew after the continue")
        self.assertNotIn(b"Stopped", run.written())
        self.an_end(run, pid)
        self.assertEqual(run.modes_now(), found)

    def test_after_a_burst_of_stops_each_followed_by_a_continue_it_runs_on(self):
        # SIGTSTP and SIGCONT in pairs, sent from outside at once: the kernel
        # drops a stop still pending when a continue comes, and so does the
        # program's note of one. It runs on as any job would, where a stop
        # noted and acted on after its continue left it stopped (4 tries in
        # 12 here). The job's shell stands in for one that takes nothing
        # back at a stop, so that a stop that was real, for a moment, before
        # its continue, leaves the job in the foreground, as a stop that was
        # dropped does; a real shell that took the terminal back meanwhile
        # would rightly have the job stop again in the background.
        for attempt in range(8):
            with self.subTest(attempt=attempt):
                terminal = PseudoTerminal([sys.executable, "-c", HOLDING_SHELL, PROGRAM])
                self.addCleanup(terminal.close)
                terminal.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")
                terminal.type(b"x")
                passes = PassCount()
                terminal.wait_for_output(lambda out: passes(out) >= 2, what="passes")
                pid = wait_for_process_below(terminal.process.pid, runs_the_program, "the program to start")
                for _ in range(8):
                    os.kill(pid, signal.SIGTSTP)
                    os.kill(pid, signal.SIGCONT)
                for _ in range(5):
                    time.sleep(0.05)
                    self.assertNotEqual(process_state(pid), "T", "stopped by a stop a continue had followed")
                shown = passes(terminal.written())
                terminal.wait_for_output(lambda out: passes(out) >= shown + 2, what="passes going on")
                terminal.type(b"q")
                self.assertEqual(terminal.process.wait(scaled(10)), 0)
                terminal.close()


class StartedInTheBackground(unittest.TestCase):
    """Started as a background job, the program waits, stopped, until it is
    the terminal's foreground job, and only then reads the modes to give
    back: read before, they would be the shell's line editor's."""

    def start_in_the_background(self, name, line):
        """A shell, and line typed there: the program started in the
        background ({program} and {after} in it stand for the program and
        a save of the modes once it has ended); the shell, the program's
        pid, and the modes the shell runs commands with."""
        shell = Shell(name)
        self.addCleanup(shell.close)
        shell.type_line(shell.save("stty -g", "before"))
        found = shell.file("before")
        shell.clear()
        shell.type_line(line.format(program=shlex.quote(PROGRAM), after=shell.save("stty -g", "after")))
        return shell, shell.program_pid(), found

    def fg_and_a_display(self, shell, found):
        """fg brings the banner, a key the display, and q its end: the modes
        given back are the ones the shell runs commands with."""
        shell.type_line("fg")
        shell.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner after fg")
        shell.terminal.send("x")
        shell.wait_for_display()
        shell.terminal.send("q")
        self.assertEqual(shell.file("after"), found)

    def test_fg_then_the_display_gives_back_the_modes_the_shell_runs_commands_with(self):
        for name in ("bash", "zsh"):
            with self.subTest(name):
                shell, pid, found = self.start_in_the_background(name, "(sleep 0.5; {program}; {after}) &")
                # Stopped as a background job is, without a word on the screen.
                wait_for_state(pid, lambda state: state == "T", what="the background job to stop")
                self.assertFalse(any(BANNER[0] in line for line in shell.terminal.screen()))
                self.fg_and_a_display(shell, found)
                shell.close()

    def test_with_sigttou_ignored_it_waits_without_a_word_until_fg(self):
        # It cannot stop as a background job: it waits, asleep, writing
        # nothing and leaving the shell's modes alone (under dash, which has
        # no line editor of its own, a line typed at the prompt echoes), and
        # takes the terminal only once fg gives it.
        for name in ("bash", "dash"):
            with self.subTest(name):
                shell, pid, found = self.start_in_the_background(name, "(trap '' TTOU; {program}; {after}) &")
                wait_for_state(pid, lambda state: state == "S", what="the job to wait asleep in the background")
                shell.type_line("echo typed-at-the-prompt; " + shell.save("stty -g", "meanwhile"))
                shell.wait_for_line("$ echo typed-at-the-prompt", "the shell's echo of a line typed at its prompt")
                self.assertEqual(shell.take("meanwhile"), found)
                self.assertEqual(bytes_written(pid), 0, "written in the background")
                self.assertFalse(any(BANNER[0] in line for line in shell.terminal.screen()))
                self.fg_and_a_display(shell, found)
                shell.close()

    def test_with_sigttou_ignored_it_looks_for_fg_every_few_passes_of_a_display_beside_it(self):
        # fg sends a running job no SIGCONT (bash, zsh): the program finds
        # the terminal its own only when it looks, every 50 ms, about seven
        # passes' worth. Its looks, each a wait that waited, are counted
        # against the passes of the program beside it on a terminal of its
        # own, not against a clock: a busy machine slows the display's many
        # short waits more than the looks' few long ones, so that more looks
        # fall in its passes, never fewer. 200 passes take about 28 looks;
        # a look every second, one or two. (zsh gives the subshell of a job
        # its TTOU back: sh ignores it for the program there.)
        lines = {"bash": "(trap '' TTOU; {program}; {after}) &",
                 "zsh": "(sh -c 'trap \"\" TTOU; exec \"$0\"' {program}; {after}) &"}
        for name, line in lines.items():
            with self.subTest(name):
                shell, pid, found = self.start_in_the_background(name, line)
                wait_for_state(pid, lambda state: state == "S", what="the job to wait asleep in the background")
                beside = PtyRun()
                self.addCleanup(beside.close)
                beside.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner beside it")
                beside.type(b"x")
                beside.wait_for_passes(2)
                before, written = wake_ups(pid), bytes_written(pid)
                beside.wait_for_passes(200)
                looks = wake_ups(pid) - before
                beside.close()
                self.assertGreaterEqual(looks, 10, "looks in the background in 200 passes of a display beside it")
                self.assertEqual(bytes_written(pid), written, "written in the background")
                self.fg_and_a_display(shell, found)
                shell.close()


def shim_notes(path):
    """What the preloaded library has noted so far."""
    try:
        with open(path) as notes:
            return notes.read().split()
    except FileNotFoundError:
        return []


def stopped_at_the_prompt(output):
    """Whether dash has told of a stopped job and prompts again."""
    return b"Stopped" in output and output.endswith(b"$ ")


# A session's shell that never takes the terminal back: it starts its job
# in a process group of its own as the terminal's foreground one, and
# waits for its end, through stops and continues.  usage: SHELL COMMAND...
HOLDING_SHELL = r"""
import os, sys
job = os.fork()
if job == 0:
    os.setpgid(0, 0)
    while os.tcgetpgrp(0) != os.getpgrp():
        pass
    os.execv(sys.argv[1], sys.argv[1:])
os.setpgid(job, job)
os.tcsetpgrp(0, job)
while True:
    _, status = os.waitpid(job, os.WUNTRACED | os.WCONTINUED)
    if os.WIFEXITED(status) or os.WIFSIGNALED(status):
        sys.exit(os.waitstatus_to_exitcode(status) & 255)
"""


def with_ignored(name):
    """The command line that starts the program with signal name ignored."""
    return "sh -c %s %s" % (shlex.quote('trap "" %s; exec "$0"' % name), shlex.quote(PROGRAM))


class WithAStopSignalIgnored(ShellTest):
    """Started with a stop signal ignored: Ctrl-Z cannot stop it, and sent
    on with bg it cannot stop again, so it waits in the background, writing
    nothing and touching nothing of the terminal's, until fg."""

    def test_ctrl_z_with_sigtstp_ignored_leaves_the_display_running(self):
        self.start_display(with_ignored("TSTP"))
        self.wait_for_moving_rows()
        self.terminal.send("C-z")
        self.wait_for_moving_rows()
        self.assertFalse(any("Stopped" in line for line in self.terminal.screen()))
        end_with_a_key(self, self.shell)

    def test_bg_with_sigttou_ignored_leaves_the_modes_alone_until_fg(self):
        self.start_display(with_ignored("TTOU"))
        self.wait_for_moving_rows()
        self.terminal.send("C-z")
        self.shell.wait_for_stopped()
        # One line, so that no key of the shell's is waiting while the job
        # runs on in the background, where it cannot stop again; fg once
        # the test has seen it run.
        self.shell.type_line("bg; %s; %s; until [ -e %s ]; do sleep 0.05; done; fg"
                             % (self.shell.save("jobs -p %1", "pid"), self.shell.save("stty -g", "background"),
                                shlex.quote(self.shell.path("go"))))
        pid = int(self.shell.file("pid"))
        # Not stopped but asleep, and not a byte written while the shell has
        # the terminal: for as long as ten passes would take, twice.
        for _ in range(2):
            written = bytes_written(pid)
            time.sleep(10 * 0.0072)
            self.assertEqual(bytes_written(pid), written, "written in the background")
            wait_for_state(pid, lambda state: state == "S", what="the job to wait asleep in the background")
        self.assertEqual(self.shell.file("background"), self.shell.file("before"))
        open(self.shell.path("go"), "w").close()
        # fg sends a running job no SIGCONT: the program finds the terminal
        # its own again and draws the display anew over the shell's echo of
        # the job, and a key ends it. A key typed before fg would be a key
        # typed ahead, ending the display before any redraw.
        self.terminal.wait_for(lambda lines: both_rows(lines) and rows_alone(lines),
                               what="the rows alone after fg")
        self.wait_for_moving_rows()
        end_with_a_key(self, self.shell)


if __name__ == "__main__":
    unittest.main()
