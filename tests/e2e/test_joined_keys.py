"""A character typed or pasted as several code points, on a terminal: the
start key takes only the bytes of its first code point, since a byte read
cannot be given back and the next might be another key's. The rest of the
character waits, ends the display after its first pass as a key typed
ahead does, and reaches the shell whole."""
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
    def test_the_rest_of_a_joined_character_ends_the_display_and_stays_whole(self):
        # (the character, then what is typed after it in the same burst)
        cases = [(name, character, "") for name, character in JOINED]
        cases += [(name + ", then b", character, "b") for name, character in JOINED[:3]]
        for name, character, after in cases:
            with self.subTest(name):
                run = self.start()
                run.type((character + after).encode())
                self.assertEqual(run.wait(), 0)
                run.wait_until_read()
                self.assertEqual(len(split_passes(run.written())), 1)
                self.assertEqual(run.left_input(), (character[1:] + after).encode())
                self.assertEqual(run.modes_now(), run.modes_before)


if __name__ == "__main__":
    unittest.main()
