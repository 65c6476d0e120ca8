"""A character typed or pasted as several code points is one start key:
what joins it comes in the same burst and is read with it, so none of it
is left behind to end the display or to wait, invisible, at the prompt."""
import unittest

from harness import PtyTest, split_passes

JOINED = [
    ("heart with the emoji selector", "\u2764\ufe0f"),
    ("flag", "\U0001F1E9\U0001F1EA"),
    ("e with a combining acute", "e\u0301"),
    ("thumbs up with a skin tone", "\U0001F44D\U0001F3FD"),
    ("family joined by zero width joiners", "\U0001F468\u200d\U0001F469\u200d\U0001F467"),
    ("keycap one", "1\ufe0f\u20e3"),
    ("flag of Scotland, in tags", "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
]


class JoinedStartKeys(PtyTest):
    def test_a_joined_character_is_one_start_key(self):
        for name, character in JOINED:
            with self.subTest(name):
                run = self.start()
                run.type(character.encode())
                # Ended by a leftover code point, the display would stop after one pass.
                run.wait_for_output(lambda out: out.count(b"starship time") >= 20 or run.process.poll() is not None,
                                    what="passes")
                self.assertIsNone(run.process.poll(), "the rest of the character ended the display")
                run.type(b"q")
                self.assertEqual(run.wait(), 0)
                run.reader.join(2)
                self.assertGreater(len(split_passes(run.written())), 20)
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_a_key_typed_after_a_joined_character_still_ends_the_display_and_stays(self):
        for name, character in JOINED[:3]:
            with self.subTest(name):
                run = self.start()
                run.type(character.encode() + b"b")
                self.assertEqual(run.wait(), 0)
                run.reader.join(2)
                self.assertEqual(len(split_passes(run.written())), 1)
                self.assertEqual(run.left_input(), b"b")
                self.assertEqual(run.modes_now(), run.modes_before)


if __name__ == "__main__":
    unittest.main()
