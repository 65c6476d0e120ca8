"""A character typed or pasted as several code points, under wine: its
console gives each code point a key record of its own, and what joins the
character is read with it as one start key, so none of it is left to end
the display after one pass."""
import os
import unittest

from test_joined_keys import JOINED as POSIX_JOINED
from windows.wine_console import WineTest, display_runs_on

# The first five of the pseudo-terminal test's characters, the ones tried
# under wine.
JOINED = POSIX_JOINED[:5]


class JoinedStartKeysUnderWine(WineTest):
    def test_a_joined_character_is_one_start_key(self):
        for name, character in JOINED:
            with self.subTest(name):
                run = self.start()
                self.wait_for_banner_alone(run)
                run.terminal.send_bytes(character.encode())
                run.wait_for_display()
                self.assertTrue(display_runs_on(run), "the rest of the character ended the display")
                run.terminal.send("q")
                result = run.result(timeout=20)
                self.assertEqual(result["status"], 0)
                self.assertLeftAsFound(result, run)
                run.close()

    def test_a_key_typed_after_a_joined_character_still_ends_the_display(self):
        run = self.start()
        self.wait_for_banner_alone(run)
        run.terminal.send_bytes(("e\u0301" + "b").encode())
        result = run.result(timeout=20)
        self.assertEqual(result["status"], 0)
        self.assertLeftAsFound(result, run)


if __name__ == "__main__":
    unittest.main()
