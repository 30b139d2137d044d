"""Screenshots of the Xvfb screen as PNG files, from xwd's dump, without other tools."""

import os
import struct
import subprocess
import zlib


def _png(width, height, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def xwd_to_png(data):
    """Converts a TrueColor ZPixmap dump (24 or 32 bits a pixel) to PNG bytes."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colors = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError("only 24 or 32 bits a pixel are read, not %d" % bits_per_pixel)
    size = bits_per_pixel // 8
    start = header_size + colors * 12
    little = byte_order == 0

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(red_mask), shift(green_mask), shift(blue_mask)]
    rows = []
    for y in range(height):
        offset = start + y * bytes_per_line
        row = bytearray(width * 3)
        for x in range(width):
            pixel = int.from_bytes(data[offset + x * size:offset + (x + 1) * size],
                                   "little" if little else "big")
            row[3 * x] = (pixel >> shifts[0]) & 0xff
            row[3 * x + 1] = (pixel >> shifts[1]) & 0xff
            row[3 * x + 2] = (pixel >> shifts[2]) & 0xff
        rows.append(bytes(row))
    return _png(width, height, rows)


def capture_screen(display_name, path):
    """Saves the whole screen of an X display as a PNG file."""
    dump = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True,
                          env={**os.environ, "DISPLAY": display_name}).stdout
    with open(path, "wb") as target:
        target.write(xwd_to_png(dump))
    return path
