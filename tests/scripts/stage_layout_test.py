"""Bad stage layouts stop scripts/stage_layout.py with one line naming the file and the line."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import stage_layout  # noqa: E402

GOOD_GRID = "grid:\nP  G\n####\n"


class BadLayoutTest(unittest.TestCase):
    def parse(self, data):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "Stage9.txt"
            path.write_bytes(data)
            with self.assertRaises(stage_layout.LayoutError) as raised:
                stage_layout.parse(path, 9)
            return str(raised.exception), str(path)

    def test_each_bad_input_is_named(self):
        cases = [
            (b"legend:\n  d box name=d\xff\n" + GOOD_GRID.encode(), ":2: byte 0xff is not UTF-8 text"),
            (b"legend:\n  f template:x scale=nan\n" + GOOD_GRID.encode(), ":2: scale: 'nan' is not a finite number"),
            (b"legend:\n  f template:x scale=1,1e309\n" + GOOD_GRID.encode(), ":2: scale: '1e309' is not a finite number"),
            (b"legend:\n  f template:x dx=far\n" + GOOD_GRID.encode(), ":2: dx: 'far' is not a number"),
            (b"legend:\n  f template:x Mover.speed=1e309\n" + GOOD_GRID.encode(), ":2: '1e309' is not a finite number"),
            (GOOD_GRID.encode() + b"grid at inf 0:\n####\n", ":4: 'inf' is not a finite number"),
            (GOOD_GRID.encode() + b"plan: wait nan 1\n", ":4: 'nan' is not a finite number"),
        ]
        for data, says in cases:
            with self.subTest(says=says):
                message, path = self.parse(data)
                self.assertEqual(message, path + says)

    def test_a_good_layout_still_parses(self):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "Stage9.txt"
            path.write_text("legend:\n  f template:x scale=2,1.5 dx=0.25 Mover.speed=3\n" + GOOD_GRID)
            layout = stage_layout.parse(path, 9)
            self.assertEqual(layout.legend["f"].components, {"Mover": {"speed": 3}})


if __name__ == "__main__":
    unittest.main()
