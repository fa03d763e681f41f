#!/usr/bin/env python3
"""Draws the launcher's pictures: the main icon, the computer icon beside the headline and
the side picture of the wizard, as 16-colour files. Run once; the output is checked in."""
import struct
from pathlib import Path

HERE = Path(__file__).parent

# The 16 colours of the standard Windows palette, as icons of 16 colours use them.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, \
    FUCHSIA, AQUA, WHITE = range(16)
CLEAR = -1


def inside(polygon, x, y):
    """Whether the pixel centre (x + .5, y + .5) lies inside the polygon."""
    px, py, hit = x + 0.5, y + 0.5, False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def fill(pixels, polygon, colour):
    for y in range(len(pixels)):
        for x in range(len(pixels[0])):
            if inside(polygon, x, y):
                pixels[y][x] = colour


def rect(pixels, left, top, right, bottom, colour):
    for y in range(top, bottom):
        for x in range(left, right):
            pixels[y][x] = colour


def line(pixels, x1, y1, x2, y2, colour):
    steps = max(abs(x2 - x1), abs(y2 - y1))
    for i in range(steps + 1):
        x = round(x1 + (x2 - x1) * i / steps)
        y = round(y1 + (y2 - y1) * i / steps)
        pixels[y][x] = colour


def pack4(row):
    """Pixels of 4 bits, two to a byte, the row padded to 4 bytes."""
    data = bytearray()
    for i in range(0, len(row), 2):
        high = row[i]
        low = row[i + 1] if i + 1 < len(row) else 0
        data.append(high << 4 | low)
    while len(data) % 4:
        data.append(0)
    return bytes(data)


def dib4(pixels, palette, height_factor=1):
    height, width = len(pixels), len(pixels[0])
    header = struct.pack('<IiiHHIIiiII', 40, width, height * height_factor, 1, 4, 0, 0, 0, 0,
                         16, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    rows = b''.join(pack4([max(p, 0) for p in row]) for row in reversed(pixels))
    return header, colours, rows


def write_icon(path, pixels):
    """A 32x32 icon of 16 colours; CLEAR pixels are transparent."""
    header, colours, xor = dib4(pixels, VGA, height_factor=2)
    mask = bytearray()
    for row in reversed(pixels):
        bits = 0
        for x, p in enumerate(row):
            bits |= (p == CLEAR) << (31 - x)
        mask += struct.pack('>I', bits)
    image = header + colours + xor + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4,
                                                           len(image), 22)
    path.write_bytes(directory + image)


def write_bitmap(path, pixels, palette):
    header, colours, rows = dib4(pixels, palette)
    offset = 14 + len(header) + len(colours)
    path.write_bytes(struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset) + header +
                     colours + rows)


def box(pixels, cx, top, half, depth, top_colour, left_colour, right_colour, edge):
    """An open-looking carton seen from above the corner: top, left and right faces."""
    quarter = half // 2
    north, east = (cx, top), (cx + half, top + quarter)
    south, west = (cx, top + 2 * quarter), (cx - half, top + quarter)
    fill(pixels, [west, south, (south[0], south[1] + depth), (west[0], west[1] + depth)],
         left_colour)
    fill(pixels, [south, east, (east[0], east[1] + depth), (south[0], south[1] + depth)],
         right_colour)
    fill(pixels, [north, east, south, west], top_colour)
    for a, b in [(north, east), (east, south), (south, west), (west, north),
                 (west, (west[0], west[1] + depth)), (east, (east[0], east[1] + depth)),
                 (south, (south[0], south[1] + depth)),
                 ((west[0], west[1] + depth), (south[0], south[1] + depth)),
                 ((south[0], south[1] + depth), (east[0], east[1] + depth))]:
        line(pixels, a[0], a[1], b[0], b[1], edge)
    # The tape across the lid.
    line(pixels, (north[0] + west[0]) // 2, (north[1] + west[1]) // 2,
         (south[0] + east[0]) // 2, (south[1] + east[1]) // 2, edge)


def arrow(pixels, cx, top, bottom, half, colour, edge):
    shaft = max(2, half // 2)
    head = bottom - half - 1
    outline = [(cx - shaft, top), (cx + shaft, top), (cx + shaft, head), (cx + half, head),
               (cx, bottom), (cx - half, head), (cx - shaft, head)]
    fill(pixels, outline, colour)
    for a, b in zip(outline, outline[1:] + outline[:1]):
        line(pixels, a[0], a[1], b[0], b[1], edge)


def main_icon():
    """A carton with a green arrow going into it."""
    pixels = [[CLEAR] * 32 for _ in range(32)]
    box(pixels, 16, 8, 14, 9, YELLOW, OLIVE, MAROON, BLACK)
    arrow(pixels, 16, 0, 17, 6, LIME, GREEN)
    return pixels


def computer_icon():
    """A monitor on its stand, its screen blue."""
    pixels = [[CLEAR] * 32 for _ in range(32)]
    rect(pixels, 2, 2, 30, 23, BLACK)
    rect(pixels, 3, 3, 29, 22, SILVER)
    rect(pixels, 5, 5, 27, 19, BLACK)
    rect(pixels, 6, 6, 26, 18, NAVY)
    rect(pixels, 6, 6, 26, 11, BLUE)
    for x in range(7, 14):
        pixels[7][x] = AQUA
    for x in range(7, 11):
        pixels[9][x] = WHITE
    rect(pixels, 24, 20, 27, 21, LIME)
    rect(pixels, 12, 23, 20, 26, GREY)
    rect(pixels, 7, 26, 25, 29, BLACK)
    rect(pixels, 8, 26, 24, 28, SILVER)
    for x in range(3, 29):
        pixels[3][x] = WHITE
    for y in range(3, 22):
        pixels[y][3] = WHITE
    return pixels


def side_picture():
    """A deep blue panel, lighter towards the bottom, with a carton and an arrow in white."""
    width, height = 123, 263
    shades = 12
    top, bottom = (0, 32, 96), (40, 104, 184)
    palette = [tuple(round(a + (b - a) * i / (shades - 1)) for a, b in zip(top, bottom))
               for i in range(shades)]
    palette += [(255, 255, 255), (214, 228, 246), (160, 190, 230), (104, 146, 210)]
    white, lid, left, right = shades, shades + 1, shades + 2, shades + 3
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    pixels = []
    for y in range(height):
        level = y / (height - 1) * (shades - 1)
        row = []
        for x in range(width):
            base = int(level)
            step = (level - base) * 16 > bayer[y % 4][x % 4]
            row.append(min(base + step, shades - 1))
        pixels.append(row)
    box(pixels, 61, 150, 44, 40, lid, left, right, white)
    arrow(pixels, 61, 58, 144, 17, white, white)
    return pixels, palette


if __name__ == '__main__':
    write_icon(HERE / 'setup.ico', main_icon())
    write_icon(HERE / 'computer.ico', computer_icon())
    side, palette = side_picture()
    write_bitmap(HERE / 'side.bmp', side, palette)
