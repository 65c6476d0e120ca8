"""What the end-to-end tests share, a file per job:

poll.py            the one wait for a condition, bounded and scaled
program.py         the program under test: where it is, how it is found
                   running, which signal reaches it as which
output.py          the program's output read back: the rows, the banner,
                   the passes of a whole run
processes.py       a process's state, its descendants, its writes
files.py           files the tests make: written whole, read once there,
                   removed also when a test fails
tmux.py            a terminal in tmux, a private server per test
ending.py          the end of a run by a key, one check for every kind of run
program_run.py     the program run in a tmux terminal under runner.py
runner.py          stands in for a shell in the pane (run as a script)
waiting_input.py   what is left waiting on a terminal, for the shell
shell.py           a real interactive shell in a tmux terminal, and the
                   tests of the program as its job
pseudo_terminal.py a command on a pseudo-terminal of its own (the benchmark
                   and the demo recorder use it too)
pty_run.py         the program on a pseudo-terminal, for the tests
launchers.py       how the build's program is started: itself, or under wine,
                   and the tests' base for a run in tmux either way
wine.py            wine itself, the program run under it, its console's
                   ways with the terminal, and the console driver
"""
