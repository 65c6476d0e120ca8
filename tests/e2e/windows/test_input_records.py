"""The Windows console's input records, one at a time.

Single input records written into the program's console under wine,
where tmux always sends a key's press and release together."""
import unittest

from harness.wine import ALT, KEY_A, KEY_Q, LEFT_ALT, SHIFT, WineTest, banner_stays, display_runs_on

NOT_KEYS = (
    ("key_up_alone", [(0, KEY_Q, 0)]),
    ("alt_pressed_and_released", [(1, ALT, LEFT_ALT), (0, ALT, 0)]),
    ("shift_pressed_and_released", [(1, SHIFT, 0), (0, SHIFT, 0)]),
)

KEY_E = (0x45, 0x12, ord("e"))

# e and a record of what joins it, written together at the banner: (name,
# its character, its repeat count, whether it is part of the start key).
# A record with a repeat count above 1 stands for that many presses, no
# part of the character before it: it stays waiting and ends the display
# after one pass, unread.
JOINING_RECORDS = (
    ("combining_acute_once", 0x301, 1, True),
    ("combining_acute_twice", 0x301, 2, False),
    ("emoji_selector_twice", 0xfe0f, 2, False),
)


class InputRecords(WineTest):
    def test_a_key_down_alone_starts_and_ends_the_display(self):
        driven = self.start_driven()
        driven.run.wait_for_banner()
        driven.key(1, KEY_A)
        driven.run.wait_for_display()
        self.assertTrue(display_runs_on(driven.run), "the start key's press alone ended the display")
        driven.key(1, KEY_Q)
        status, before, after = driven.end()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)

    def test_records_that_are_no_key_neither_start_nor_end_the_display(self):
        for name, records in NOT_KEYS:
            with self.subTest(name):
                driven = self.start_driven()
                driven.run.wait_for_banner()
                for down, key, state in records:
                    driven.key(down, key, state)
                driven.done_so_far()
                self.assertTrue(banner_stays(driven.run), "the display started without a key")
                driven.key(1, KEY_A)
                driven.run.wait_for_display()
                for down, key, state in records:
                    driven.key(down, key, state)
                driven.done_so_far()
                self.assertTrue(display_runs_on(driven.run), "the display ended without a key")
                driven.key(1, KEY_Q)
                self.assertEqual(driven.end()[0], 0)
                driven.run.close()

    def test_what_joins_is_read_with_the_character_only_when_pressed_once(self):
        for name, character, repeat, joins in JOINING_RECORDS:
            with self.subTest(name):
                driven = self.start_driven()
                driven.run.wait_for_banner()
                driven.keys((1, KEY_E, 0, 1), (1, (0, 0, character), 0, repeat))
                driven.run.wait_for_display()
                if joins:
                    self.assertTrue(display_runs_on(driven.run), "the rest of the character ended the display")
                    driven.key(1, KEY_Q)
                    left = ["%x*1" % KEY_Q[2]]
                else:
                    driven.wait_for_report(lambda lines: "done" in lines,
                                           "the presses typed ahead to end the display after one pass")
                    left = ["%x*%d" % (character, repeat)]
                status, before, after = driven.end()
                self.assertEqual(status, 0)
                self.assertEqual(before, after)
                self.assertEqual(driven.left(), left, "the key that ended the display was read")
                driven.run.close()


if __name__ == "__main__":
    unittest.main()
