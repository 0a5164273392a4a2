"""The campaign's worlds: which stages each holds, the name its stage label shows, its music and
its look. The art of a world is drawn by tools/art under the world's key (KEY_sky, KEY_backdrop,
KEY_soil, KEY_cap, KEY_wall); assets/templates/world_KEY.json, written by scripts/make_stages,
holds its camera, sky and backdrop."""

from dataclasses import dataclass


@dataclass(frozen=True)
class World:
    key: str
    title: str
    first: int
    last: int
    music: str          # clip of assets/Sounds (scripts/make_sounds)
    clear: tuple        # the camera's clear colour: the bottom of its sky

    def sprites(self, role):
        return f"{self.key}_{role}"


WORLDS = [
    World("meadow", "Meadow", 1, 15, "stage_meadow", (0.8, 0.894, 0.957, 1)),
    World("dunes", "Dunes", 16, 30, "stage_dunes", (0.988, 0.871, 0.627, 1)),
    World("caves", "Caves", 31, 45, "stage_caves", (0.102, 0.22, 0.235, 1)),
    World("glacier", "Glacier", 46, 60, "stage_glacier", (0.965, 0.871, 0.91, 1)),
    World("castle", "Castle", 61, 73, "stage_castle", (0.298, 0.157, 0.376, 1)),
]


def world_of(number):
    for w in WORLDS:
        if w.first <= number <= w.last:
            return w
    raise ValueError(f"stage {number} is in no world")
