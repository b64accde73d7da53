#!/usr/bin/env python3
"""Writes the fuzz seeds of the palette formats into tests/fuzz/seeds/: a small file of each
binary format for fuzz_palettereader (after its first byte, which chooses the pieces the input
comes in), and of each container format for fuzz_palettecontainers (after its first byte: odd
for a ZIP, even for XML). Run it again when a format's seeds should change; the output is the
same on every run.

    tests/fuzz/make_palette_seeds.py
"""

import io
import json
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def ase():
    def colour(name, model, values, kind=2):
        data = struct.pack(">H", len(name) + 1) + (name + "\0").encode("utf-16-be") + model.encode()
        data += struct.pack(f">{len(values)}fH", *values, kind)
        return struct.pack(">HI", 1, len(data)) + data

    group = struct.pack(">HIH", 0xC001, 8, 3) + "Ab\0".encode("utf-16-be")
    blocks = [
        group,
        colour("Orange", "RGB ", (1.0, 0.5, 0.0)),
        colour("Red", "LAB ", (0.54, 80.8, 69.9)),
        colour("Grey", "Gray", (0.4,)),
        colour("Ink", "CMYK", (1, 0, 0, 0), 1),
        struct.pack(">HI", 0xC002, 0),
    ]
    return b"ASEF" + struct.pack(">HHI", 1, 0, len(blocks)) + b"".join(blocks)


def aco():
    first = (
        struct.pack(">HH", 1, 2)
        + struct.pack(">5H", 0, 0xFFFF, 0x8080, 0, 0)
        + struct.pack(">5H", 2, 0, 0, 0, 0)
    )
    second = struct.pack(">HH", 2, 2)
    for entry, name in (((0, 0xFFFF, 0x8080, 0, 0), "Fire"), ((2, 0, 0, 0, 0), "Ink")):
        second += struct.pack(">5HI", *entry, len(name) + 1) + (name + "\0").encode("utf-16-be")
    return first + second


def act():
    return bytes([255, 128, 0, 1, 2, 3, 10, 11, 12]) + bytes(759) + struct.pack(">HH", 3, 1)


def zipped(name, data):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        archive.writestr(info, data, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


KRITA = """<?xml version="1.0" encoding="UTF-8"?>
<ColorSet version="1.0" name="T" columns="8">
 <ColorSetEntry name="Orange" id="1" spot="false" bitdepth="U8">
  <RGB r="1" g="0.5" b="0" space="sRGB-elle-V2-srgbtrc.icc"/><Position column="0" row="0"/>
 </ColorSetEntry>
 <Group name="G" rows="1">
  <ColorSetEntry name="Grey"><Lab L="50" a="0" b="0"/></ColorSetEntry>
  <ColorSetEntry name="Ink"><CMYK c="1" m="0" y="0" k="0"/></ColorSetEntry>
  <ColorSetEntry name="Half"><Gray g="0.5"/></ColorSetEntry>
 </Group>
</ColorSet>
"""

PROCREATE = json.dumps(
    [
        {
            "name": "P",
            "swatches": [
                {"hue": 0, "saturation": 1, "brightness": 1, "alpha": 1, "colorSpace": 0},
                None,
                {"hue": 0.5, "saturation": 0.5, "brightness": 0.5, "alpha": 1, "colorSpace": 1},
            ],
        }
    ]
)

# Palettes whose text is several of the readers' 64 KiB pieces, deflated to a few KiB: the
# readers hand out colours before they reach the end.
KRITA_LARGE = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<ColorSet version="1.0" name="L" columns="16">\n'
    + "".join(
        f' <ColorSetEntry name="Colour {i}" id="{i}"><RGB r="{i % 256 / 255:.6f}" g="0.5" b="0"'
        f' space="sRGB"/><Position column="{i % 16}" row="{i // 16}"/></ColorSetEntry>\n'
        for i in range(1000)
    )
    + "</ColorSet>\n"
)

PROCREATE_LARGE = json.dumps(
    [
        {
            "name": "L",
            "swatches": [{"hue": i % 100 / 100, "saturation": 0.5, "brightness": 1} for i in range(2000)],
        }
    ]
)

LIBREOFFICE = b"""<?xml version="1.0" encoding="UTF-8"?>
<office:color-table xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">
 <draw:color draw:name="Black" draw:color="#000000"/>
 <draw:color draw:name="Dark Red 2" draw:color="#c9211e"/>
</office:color-table>
"""

SEEDS = {
    "palettereader": {
        "ase": b"\x00" + ase(),
        "ase-in-pieces": b"\x03" + ase(),
        "aco": b"\x00" + aco(),
        "act": b"\x07" + act(),
        "paint-net": b"\x00; paint.net Palette File\r\nFFFF8000\r\n80000000\r\n",
        "rgb-txt": b"\x05! $Xorg: rgb.txt\n255 250 250\t\tsnow\n#abc\n0 0 128 navy blue\n",
        "recipes-csv": b"\x04name,hex,red,green,blue,quality,primary_paint,primary_parts,secondary_paint,"
        b"secondary_parts,black_parts,only_black,white_parts\r\n"
        b'"my ""ochre"", warm",#C86432,200,100,50,10,red,4,yellow,2,0.71,false,2\r\n'
        b'"\'=HYPERLINK(1)",#0A141E,10,20,30,10,,,,,10,true,\r\n"open,#010203\r\n',
    },
    "palettecontainers": {
        "kpl": b"\x01" + zipped("colorset.xml", KRITA),
        "kpl-large": b"\x01" + zipped("colorset.xml", KRITA_LARGE),
        "swatches": b"\x01" + zipped("Swatches.json", PROCREATE),
        "swatches-large": b"\x01" + zipped("Swatches.json", PROCREATE_LARGE),
        "soc": b"\x00" + LIBREOFFICE,
    },
}


def main():
    for folder, seeds in SEEDS.items():
        os.makedirs(os.path.join(HERE, "seeds", folder), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(HERE, "seeds", folder, name), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main()
