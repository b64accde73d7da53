#!/usr/bin/python3
"""Renders the web edition's app icons from the program's icon, resources/icons/tintavo.svg.

Writes into web/icons/ (or the folder given):
  tintavo-192.png, tintavo-512.png    the icon on a transparent ground, for the manifest
  tintavo-maskable-512.png            the icon inside the central circle that a launcher's mask
                                      always keeps (of radius 40 % of the side), on the page's
                                      background colour to the edges, for "purpose": "maskable"
  tintavo-apple-180.png               the same full-bleed icon at 180 px, for iOS's home screen
                                      (which rounds the corners itself and fills transparency
                                      with black)

The icon is drawn by rsvg-convert (Debian's librsvg2-bin). The full-bleed icons nest the
program's SVG in one of their own, so the drawing stays the one source.
Usage: tools/make_web_icons.py [OUT_DIR]
"""

import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "resources" / "icons" / "tintavo.svg"
SVG = "http://www.w3.org/2000/svg"
# The manifest's background_color, also the page's.
BACKGROUND = "#fafaf7"
# The icon's drawing reaches 25.1 of its 48 units from the centre (the lower paint dots, with
# their outline), so drawn at this share of the side it reaches 0.38 of the side: inside the
# maskable safe circle of radius 0.4, with a few pixels to spare for the edges' smoothing.
MASKABLE_SHARE = 0.72


def full_bleed(source: pathlib.Path, side: int) -> str:
    """An SVG of side × side: the background, and the icon centred at MASKABLE_SHARE of it."""
    ElementTree.register_namespace("", SVG)
    icon = ElementTree.parse(source).getroot()
    inner = side * MASKABLE_SHARE
    offset = (side - inner) / 2
    icon.set("x", f"{offset:g}")
    icon.set("y", f"{offset:g}")
    icon.set("width", f"{inner:g}")
    icon.set("height", f"{inner:g}")
    outer = ElementTree.Element(
        f"{{{SVG}}}svg", {"width": str(side), "height": str(side), "viewBox": f"0 0 {side} {side}"}
    )
    ElementTree.SubElement(
        outer, f"{{{SVG}}}rect", {"width": str(side), "height": str(side), "fill": BACKGROUND}
    )
    outer.append(icon)
    return ElementTree.tostring(outer, encoding="unicode")


def render(svg: pathlib.Path, side: int, out: pathlib.Path) -> None:
    subprocess.run(
        ["rsvg-convert", "--width", str(side), "--height", str(side), "--output", str(out), str(svg)],
        check=True,
    )


def main() -> int:
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "web" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    for side in (192, 512):
        render(SOURCE, side, out / f"tintavo-{side}.png")
    with tempfile.TemporaryDirectory() as work:
        for side, name in ((512, "tintavo-maskable-512.png"), (180, "tintavo-apple-180.png")):
            wrapper = pathlib.Path(work) / f"{side}.svg"
            wrapper.write_text(full_bleed(SOURCE, side), encoding="utf-8")
            render(wrapper, side, out / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
