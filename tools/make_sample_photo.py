#!/usr/bin/python3
"""Paints a small landscape, sky, sun, hills and a lake, as a stand-in for a reference photo
in the tour (docs/tour.md). Usage: tools/make_sample_photo.py OUTPUT.png"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from picture_files import write_png  # noqa: E402

WIDTH, HEIGHT = 900, 600


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def landscape():
    noise = random.Random(7)
    grain = [[noise.randint(-6, 6) for _ in range(WIDTH)] for _ in range(HEIGHT)]
    sun = (640, 190, 55)

    def hill(x, base, height, period, phase):
        return base - height * (0.5 + 0.5 * math.sin(x / period + phase))

    def pixel(x, y):
        far = hill(x, 330, 70, 90.0, 1.2)
        near = hill(x, 390, 50, 140.0, 4.0)
        if y >= 430:  # the lake mirrors the sky, darker and bluer
            colour = mix((120, 150, 185), (40, 70, 110), (y - 430) / (HEIGHT - 430))
        elif y >= near:
            colour = mix((96, 128, 52), (52, 80, 30), (y - near) / max(1.0, 430 - near))
        elif y >= far:
            colour = mix((118, 120, 150), (88, 100, 96), (y - far) / max(1.0, near - far))
        else:
            sky = mix((250, 196, 120), (92, 140, 210), y / 330)
            d = math.hypot(x - sun[0], y - sun[1])
            glow = max(0.0, 1 - d / (3 * sun[2]))
            colour = (255, 236, 170) if d < sun[2] else mix(sky, (255, 214, 140), glow * glow)
        g = grain[y][x]
        return tuple(max(0, min(255, c + g)) for c in colour)

    return pixel


if __name__ == "__main__":
    write_png(sys.argv[1], WIDTH, HEIGHT, landscape())
