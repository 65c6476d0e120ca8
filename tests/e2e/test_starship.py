import time
import unittest

from harness import NORMAL_ROW, STARSHIP_ROW, TerminalTest, fields, hundredths_of_day, zone_where_it_is_now


class StarshipRowInATerminal(TerminalTest):
    def test_row_two_grows_in_steps_of_six_hundredths(self):
        run = self.start_display()
        seen = []
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            lines = run.terminal.screen()
            self.assertRegex(lines[0], NORMAL_ROW)
            self.assertTrue(all(line == "" for line in lines[2:]), lines)
            value = hundredths_of_day(fields(STARSHIP_ROW.match(lines[1])))
            if not seen or seen[-1] != value:
                seen.append(value)
            time.sleep(0.04)
        steps = [(later - earlier) % (24 * 360000) for earlier, later in zip(seen, seen[1:])]
        self.assertGreaterEqual(len(steps), 3, seen)
        self.assertEqual(set(steps), {6}, seen)
        run.terminal.send("q")
        self.assertEqual(run.result()["status"], 0)

    def test_both_rows_stay_in_range_through_midnight(self):
        run = self.start(env={"TZ": zone_where_it_is_now(23, 59, 57)})
        run.wait_for_banner()
        run.terminal.send("x")
        run.wait_for_display()
        normal_hours = set()
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline and 0 not in normal_hours:
            lines = run.terminal.screen()
            normal_hours.add(fields(NORMAL_ROW.match(lines[0]))[0])
            self.assertIn(fields(STARSHIP_ROW.match(lines[1]))[0], (23, 0))
            time.sleep(0.03)
        self.assertEqual(normal_hours, {23, 0})
        run.terminal.send("q")
        self.assertEqual(run.result()["status"], 0)


if __name__ == "__main__":
    unittest.main()
