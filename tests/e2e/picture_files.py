"""Test pictures, written by the tests themselves: PNG files of coloured blocks."""

import struct
import zlib


def png_bytes(width, height, pixel):
    """An 8-bit RGB PNG whose pixel (x, y) is `pixel(x, y)`, a tuple of three channels."""
    rows = b"".join(
        b"\x00" + bytes(channel for x in range(width) for channel in pixel(x, y)) for y in range(height)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(rows))
        + chunk(b"IEND", b"")
    )


def blocks(colours, block_width, height):
    """`pixel(x, y)` for vertical blocks of the colours, `block_width` pixels each."""

    def pixel(x, _y):
        return colours[min(x // block_width, len(colours) - 1)]

    return len(colours) * block_width, height, pixel


def write_png(path, width, height, pixel):
    with open(path, "wb") as picture:
        picture.write(png_bytes(width, height, pixel))
    return path
