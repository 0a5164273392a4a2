"""Reads the stage layouts (assets/stages/StageN.txt): a text grid per stage with a legend.

Format (a `#` at the start of a line outside a grid is a comment):

    legend:
      d template:door name=door            letter, kind, options
    grid:                                  first grid: placed by its `P`
    |                 G|
    |P    ^     dd     |
    ####################
    grid at 150 -4:                        a further grid: lower-left corner at world (150, -4)
    ...
    plan: wait 12.5 1.0                    hints for the replay tool (see tools/make_replays)

A cell is CELL world units square. The first grid is placed so that the feet of the stage
template's player, at PLAYER_FEET, stand on the bottom of its `P` cell. Every grid is closed by
walls at its left and right edges and a deadly floor below it.

Letters of the default legend: `#` ground, `^` spike, `P` the player's start, `G` the goal (its
bottom cell). Kinds: ground, spike, start, goal, box, template:NAME. Options: name=, tag=, layer=,
color=r,g,b,a, rotation=DEGREES (a box's turn in the screen plane), trigger, scale (the rectangle's size becomes the object's scale instead of its
collider size; scale=X,Y gives the scale), single (one object per cell instead of one
per rectangle), fit (the size goes to a template's BoxCollider2D and SpriteRenderer), anchor=bottom,
dx=, dy= (offsets in world units), plan= (how the replay planner sees the object: solid, deadly, open, solid:W:H[:DX:DY] and
deadly:W:H[:DX:DY] (a box of that size around its position), spike, spike:DX:DY or move:DX:DY where
the trap moves it, shrink:FX[:FY] where it shrinks, bounce,
portal), Component.field=VALUE (VALUE read as JSON when it parses, else
text) and +Component (a component without fields).
"""

import json
import math
import re
from dataclasses import dataclass, field
from pathlib import Path

CELL = 0.5
PLAYER_FEET = (-6.0, -3.0)
EMPTY = " ."

DEFAULT_LEGEND = {
    "#": "ground",
    "^": "spike",
    "P": "start",
    "G": "goal",
}


class LayoutError(Exception):
    pass


@dataclass
class Entry:
    char: str
    kind: str
    options: dict = field(default_factory=dict)
    components: dict = field(default_factory=dict)  # type -> {field: value}

    @property
    def plan(self):
        default = {"ground": "solid", "spike": "deadly"}.get(self.kind, "open")
        if self.kind == "box" and "trigger" not in self.options:
            default = "deadly" if self.options.get("tag") == "Obstacle" else "solid"
        return self.options.get("plan", default)


@dataclass
class Rect:
    """A run of equal letters, in world units."""
    entry: Entry
    left: float
    bottom: float
    right: float
    top: float

    @property
    def center(self):
        return ((self.left + self.right) / 2, (self.bottom + self.top) / 2)

    @property
    def size(self):
        return (self.right - self.left, self.top - self.bottom)

    @property
    def position(self):
        """Where the object goes: the centre, or the bottom centre (anchor=bottom), plus dx and dy."""
        x, y = self.center
        o = self.entry.options
        if o.get("anchor") == "bottom":
            y = self.bottom
        return (round(x + float(o.get("dx", 0)), 4), round(y + float(o.get("dy", 0)), 4))


@dataclass
class Grid:
    rows: list          # top row first
    origin: tuple       # world position of the lower-left corner of the lower-left cell
    rects: list = field(default_factory=list)

    @property
    def width(self):
        return max(len(r) for r in self.rows) * CELL

    @property
    def height(self):
        return len(self.rows) * CELL


@dataclass
class Layout:
    number: int
    path: Path
    legend: dict
    grids: list
    plan: list          # (verb, [numbers]) hints for the replay tool

    def rects(self, kind=None):
        return [r for g in self.grids for r in g.rects if kind is None or r.entry.kind == kind]


def _reject_constant(name):
    raise ValueError(name)


def _value(text, where):
    """A component field's value: JSON when it parses (finite numbers only), else the text."""
    try:
        value = json.loads(text, parse_constant=_reject_constant)
    except ValueError:
        return text
    if isinstance(value, float) and not math.isfinite(value):
        raise LayoutError(f"{where}: '{text}' is not a finite number")
    return value


def finite_number(text, where):
    """A finite number in a layout (offsets, scales, colours, positions, plan steps)."""
    try:
        value = float(text)
    except ValueError:
        raise LayoutError(f"{where}: '{text}' is not a number") from None
    if not math.isfinite(value):
        raise LayoutError(f"{where}: '{text}' is not a finite number")
    return value


# Options whose value is a number, or numbers separated by commas.
_NUMERIC_OPTIONS = ("dx", "dy", "scale", "color")


def parse_entry(char, words, where):
    kind, options, components = words[0], {}, {}
    if not (kind in ("ground", "spike", "start", "goal", "box") or kind.startswith("template:")):
        raise LayoutError(f"{where}: unknown kind '{kind}' for '{char}'")
    for word in words[1:]:
        if word.startswith("+"):
            components.setdefault(word[1:], {})
        elif "=" in word:
            key, value = word.split("=", 1)
            if "." in key:
                comp, fld = key.split(".", 1)
                components.setdefault(comp, {})[fld] = _value(value, where)
            else:
                if key in _NUMERIC_OPTIONS:
                    for part in value.split(","):
                        finite_number(part, f"{where}: {key}")
                options[key] = value
        else:
            options[word] = True
    return Entry(char, kind, options, components)


def _single(entry):
    return entry.kind in ("spike", "start", "goal") or entry.options.get("single")


def _rects(grid, legend, where):
    """Merges each letter's cells into rectangles: runs along a row, then equal runs of consecutive
    rows. Spikes, the start, the goal and letters marked `single` give one rectangle per cell."""
    height = len(grid.rows)
    runs = {}  # (char, first column, column after the last) -> rows (from the bottom) holding that run
    for top_index, row in enumerate(grid.rows):
        r = height - 1 - top_index
        c = 0
        while c < len(row):
            ch = row[c]
            if ch in EMPTY:
                c += 1
                continue
            if ch not in legend:
                raise LayoutError(f"{where}: letter '{ch}' (grid row {top_index + 1}) is not in the legend")
            end = c + 1
            while not _single(legend[ch]) and end < len(row) and row[end] == ch:
                end += 1
            runs.setdefault((ch, c, end), []).append(r)
            c = end
    out = []
    x0, y0 = grid.origin
    for (ch, c0, c1), rows in runs.items():
        rows.sort()
        groups = [[rows[0]]]
        for r in rows[1:]:
            if r == groups[-1][-1] + 1 and not _single(legend[ch]):
                groups[-1].append(r)
            else:
                groups.append([r])
        for g in groups:
            out.append(Rect(legend[ch], x0 + c0 * CELL, y0 + g[0] * CELL, x0 + c1 * CELL, y0 + (g[-1] + 1) * CELL))
    out.sort(key=lambda rc: (rc.left, rc.bottom, rc.entry.char))
    return out


def _read_text(path):
    data = Path(path).read_bytes()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        raise LayoutError(f"{path}:{line}: byte 0x{data[e.start]:02x} is not UTF-8 text") from None


def parse(path, number):
    legend = {ch: Entry(ch, kind) for ch, kind in DEFAULT_LEGEND.items()}
    grids, plan = [], []
    section, rows, origin = None, None, None
    where = str(path)

    def close_grid():
        if rows is not None:
            while rows and not rows[-1].strip(EMPTY):
                rows.pop()
            if not rows:
                raise LayoutError(f"{where}: an empty grid")
            grids.append(Grid(list(rows), origin))

    for n, line in enumerate(_read_text(path).splitlines(), 1):
        at = f"{where}:{n}"
        if section == "grid" and not re.match(r"^(legend:|plan:|grid\b)", line):
            rows.append(line.rstrip())
            continue
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("legend:"):
            section = "legend"
        elif m := re.match(r"^grid(?: at (\S+) (\S+))?:\s*$", line):
            close_grid()
            section, rows = "grid", []
            origin = (finite_number(m.group(1), at), finite_number(m.group(2), at)) if m.group(1) else None
        elif line.startswith("plan:"):
            close_grid()
            rows, section = None, "plan"
            for step in line[5:].split(";"):
                words = step.split()
                if words:
                    plan.append((words[0], [finite_number(w, at) for w in words[1:]]))
        elif section == "legend":
            words = line.split()
            if len(words) < 2 or len(words[0]) != 1:
                raise LayoutError(f"{at}: a legend line is 'LETTER KIND [OPTIONS]'")
            legend[words[0]] = parse_entry(words[0], words[1:], at)
        else:
            raise LayoutError(f"{at}: expected 'legend:', 'grid:' or 'plan:'")
    if section == "grid":
        close_grid()
    if not grids:
        raise LayoutError(f"{where}: no grid")
    if grids[0].origin is None:
        grids[0].origin = _origin_from_start(grids[0], where)
    for g in grids:
        if g.origin is None:
            raise LayoutError(f"{where}: every grid after the first needs 'grid at X Y:'")
        g.rects = _rects(g, legend, where)
    layout = Layout(number, Path(path), legend, grids, plan)
    starts, goals = layout.rects("start"), layout.rects("goal")
    if len(starts) != 1 or len(goals) != 1:
        raise LayoutError(f"{where}: a stage needs one 'P' and one 'G' (found {len(starts)} and {len(goals)})")
    return layout


def _origin_from_start(grid, where):
    height = len(grid.rows)
    for top_index, row in enumerate(grid.rows):
        if "P" in row:
            col, r = row.index("P"), height - 1 - top_index
            return (PLAYER_FEET[0] - (col + 0.5) * CELL, PLAYER_FEET[1] - r * CELL)
    raise LayoutError(f"{where}: the first grid holds the player's start 'P'")


def layout_path(root, number):
    return Path(root) / "assets" / "stages" / f"Stage{number}.txt"
