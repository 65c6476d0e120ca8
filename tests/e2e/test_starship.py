"""The starship row: its steps, and both rows through midnight.

In a terminal: the steps of six hundredths, and both rows through
midnight."""
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import NORMAL_ROW, STARSHIP_ROW, fields, hundredths_of_day
from harness.poll import poll, scaled
from harness.program import zone_where_it_is_now
from harness.program_run import TerminalTest

DAY = 24 * 360000


class StarshipRowInATerminal(TerminalTest):
    def test_row_two_grows_in_steps_of_six_hundredths(self):
        run = self.start_display()
        # A step is seen from one look to the next; it comes every 100
        # passes, about 0.7 s, so two looks further apart than half of
        # that, as on a busy machine, may span two steps and tell nothing.
        looks = []

        def four_steps():
            lines = run.terminal.screen()
            self.assertRegex(lines[0], NORMAL_ROW)
            self.assertTrue(all(line == "" for line in lines[2:]), lines)
            looks.append((time.monotonic(), hundredths_of_day(fields(STARSHIP_ROW.match(lines[1])))))
            steps = [(later - earlier) % DAY for (when, earlier), (then, later) in zip(looks, looks[1:])
                     if later != earlier and then - when < 0.35]
            self.assertEqual(set(steps) - {6}, set(), looks)
            return len(steps) >= 4

        poll(four_steps, "four steps of the starship row", timeout=20, every=0.04)
        end_with_a_key(self, run)

    def test_both_rows_stay_in_range_through_midnight(self):
        # Started a few seconds before midnight: longer before it where the
        # start may take longer, and again longer if the display came up
        # after midnight all the same.
        for lead in (3, 6, 12):
            run = self.start(env={"TZ": zone_where_it_is_now(23, 59, max(1, 60 - round(scaled(lead))))})
            run.wait_for_banner()
            run.terminal.send("x")
            first = fields(NORMAL_ROW.match(run.wait_for_display()[0]))
            if first[0] == 23:
                break
            run.close()
        normal_hours = set()

        def past_midnight():
            lines = run.terminal.screen()
            normal_hours.add(fields(NORMAL_ROW.match(lines[0]))[0])
            self.assertIn(fields(STARSHIP_ROW.match(lines[1]))[0], (23, 0))
            return 0 in normal_hours

        poll(past_midnight, "the normal row past midnight", timeout=2 * lead + 2, every=0.03)
        self.assertEqual(normal_hours, {23, 0})
        end_with_a_key(self, run)


if __name__ == "__main__":
    unittest.main()
