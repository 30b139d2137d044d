"""PNG files the program writes, read back for their size and pixels."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _read_png(path):
    """Width, height, channels and the still filtered image data of an 8-bit RGB or RGBA PNG,
    after checking its signature and the checksum of every chunk: a torn write shows here."""
    with open(path, "rb") as source:
        data = source.read()
    assert data[:8] == SIGNATURE, "not a PNG"
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        assert zlib.crc32(kind + chunk) & 0xffffffff == crc, "bad CRC in %r" % kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    assert header is not None, "no IHDR chunk"
    width, height, depth, colour = header
    assert depth == 8 and colour in (2, 6), "not 8-bit RGB or RGBA"
    return width, height, 4 if colour == 6 else 3, zlib.decompress(idat)


def decode_png(path):
    """Width, height and the byte count of the decompressed image data, without undoing the
    filters: a whole window's picture takes seconds to unfilter here."""
    width, height, _, raw = _read_png(path)
    return width, height, len(raw)


def png_pixels(path):
    """Width, height, channels and the raw pixel bytes of an 8-bit RGB or RGBA PNG."""
    width, height, channels, raw = _read_png(path)
    stride = width * channels
    pixels = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xff
            elif kind == 2:
                line[x] = (line[x] + up) & 0xff
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 0xff
        pixels[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(pixels)


def pixel_differences(first, second):
    """How two decoded pictures of one size differ: (pixels that differ at all, the largest
    difference of one colour channel)."""
    width, height, channels, a = first
    _, _, other_channels, b = second
    differing, largest = 0, 0
    for pixel in range(width * height):
        difference = max(abs(a[pixel * channels + k] - b[pixel * other_channels + k])
                         for k in range(3))
        differing += difference > 0
        largest = max(largest, difference)
    return differing, largest
