#!/usr/bin/python3
"""Makes the Tallowin product icon (.ico).

The picture: a teal rounded-square badge carrying a gold three-pointed crown
(the game is Ninecrown), outlined dark so it still reads at 16x16. It is
drawn once at 512x512 and scaled down for each size.

The file holds six uncompressed BMP images, in this order:
    48, 32, 16 px at 8 bits per pixel (256-colour palette, mask from alpha)
    48, 32, 16 px at 32 bits per pixel (BGRA with alpha, plus the mask)
so older and newer Windows shells each find a size they draw well.
The result is exactly 22,486 bytes.

Usage: make_icon.py OUT.ico
"""
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter

BIG = 512
SIZES = (48, 32, 16)
FILE_BYTES = 22486

TEAL_TOP = (24, 178, 190)
TEAL_BOTTOM = (1, 92, 108)
TEAL_EDGE = (0, 58, 70)
GOLD_TOP = (255, 231, 120)
GOLD_BOTTOM = (232, 148, 18)
GOLD_EDGE = (96, 52, 0)
GEM_RED = (226, 40, 64)


def vertical_gradient(size, top, bottom):
    w, h = size
    col = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / (h - 1)
        col.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return col.resize((w, h))


def draw_picture():
    """The icon picture at 512x512, RGBA."""
    img = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))

    # Badge: rounded square, teal gradient, dark rim for small sizes.
    mask = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(mask).rounded_rectangle((16, 16, 495, 495), radius=112, fill=255)
    img.paste(vertical_gradient((BIG, BIG), TEAL_TOP, TEAL_BOTTOM), (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((16, 16, 495, 495), radius=112, outline=TEAL_EDGE, width=16)
    # Soft gloss over the upper half of the badge.
    gloss = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(gloss).ellipse((-60, -330, BIG + 60, 250), fill=60)
    gloss = Image.composite(gloss, Image.new("L", (BIG, BIG), 0), mask.point(lambda v: v))
    img = Image.composite(Image.new("RGBA", (BIG, BIG), (255, 255, 255, 255)), img, gloss)

    # Crown: three tall points with orbs, two lower ones between, a band below.
    crown = [(104, 388), (96, 176), (178, 268), (206, 210), (256, 116), (306, 210),
             (334, 268), (416, 176), (408, 388)]
    orbs = [(96, 168, 34), (256, 106, 38), (416, 168, 34)]
    shape = Image.new("L", (BIG, BIG), 0)
    sd = ImageDraw.Draw(shape)
    sd.polygon(crown, fill=255)
    for x, y, r in orbs:
        sd.ellipse((x - r, y - r, x + r, y + r), fill=255)
    sd.rounded_rectangle((92, 350, 420, 420), radius=16, fill=255)
    # Outline: grow the shape and paint the rim dark under the gold.
    rim = shape.filter(ImageFilter.MaxFilter(25))
    # A soft shadow under the crown lifts it off the badge.
    shadow = Image.new("L", (BIG, BIG), 0)
    shadow.paste(rim, (0, 16))
    shadow = shadow.filter(ImageFilter.GaussianBlur(10)).point(lambda v: v * 110 // 255)
    img = Image.composite(Image.new("RGBA", (BIG, BIG), TEAL_EDGE + (255,)), img, shadow)
    img.paste(GOLD_EDGE + (255,), (0, 0), rim)
    img.paste(vertical_gradient((BIG, BIG), GOLD_TOP, GOLD_BOTTOM), (0, 0), shape)
    # Right half of the crown a shade darker, as if lit from the left.
    shade = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(shade).polygon([(256, 0), (BIG, 0), (BIG, BIG), (256, BIG)], fill=40)
    shade = Image.composite(shade, Image.new("L", (BIG, BIG), 0), shape)
    img = Image.composite(Image.new("RGBA", (BIG, BIG), (150, 70, 0, 255)), img, shade)

    d = ImageDraw.Draw(img)
    # Band: a darker strip with a red gem in the middle and two pale ones.
    d.rectangle((104, 352, 408, 360), fill=(255, 240, 170))
    d.rectangle((104, 404, 408, 418), fill=(190, 110, 10))
    d.ellipse((226, 356, 286, 416), fill=GOLD_EDGE)
    d.ellipse((234, 364, 278, 408), fill=GEM_RED)
    d.ellipse((244, 370, 260, 386), fill=(255, 170, 180))
    for cx in (156, 356):
        d.ellipse((cx - 20, 366, cx + 20, 406), fill=GOLD_EDGE)
        d.ellipse((cx - 13, 373, cx + 13, 399), fill=(120, 230, 235))
    # Light glints on the orbs.
    for x, y, r in orbs:
        d.ellipse((x - r // 2, y - r // 2, x, y), fill=(255, 250, 220))
    return img


def scaled(picture, size):
    return picture.resize((size, size), Image.LANCZOS)


def mask_rows(img):
    """1-bit AND mask, bottom-up, rows padded to 4 bytes: 1 = transparent."""
    w, h = img.size
    stride = ((w + 31) // 32) * 4
    alpha = img.getchannel("A")
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if alpha.getpixel((x, y)) < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def header(size, bits, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, 0, 0)


def bmp_8bit(img):
    w, h = img.size
    alpha = img.getchannel("A")
    rgb = img.convert("RGB")
    # Transparent pixels borrow an opaque colour so they use no palette slot;
    # they get palette entry 255 (black) below, as the mask expects.
    opaque = [(x, y) for y in range(h) for x in range(w) if alpha.getpixel((x, y)) >= 128]
    filler = rgb.getpixel(opaque[len(opaque) // 2])
    flat = rgb.copy()
    for y in range(h):
        for x in range(w):
            if alpha.getpixel((x, y)) < 128:
                flat.putpixel((x, y), filler)
    pal_img = flat.quantize(colors=255, method=Image.MEDIANCUT, dither=Image.NONE)
    pal = (pal_img.getpalette() or [])[:255 * 3]
    pal += [0] * (256 * 3 - len(pal))            # unused slots and entry 255 stay black
    palette = b"".join(struct.pack("BBBB", pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0)
                       for i in range(256))
    stride = (w + 3) // 4 * 4
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            row[x] = pal_img.getpixel((x, y)) if alpha.getpixel((x, y)) >= 128 else 255
        pixels += row
    mask = mask_rows(img)
    return header(w, 8, len(pixels) + len(mask)) + palette + bytes(pixels) + mask


def bmp_32bit(img):
    w, h = img.size
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = img.getpixel((x, y))
            pixels += bytes((b, g, r, a))
    mask = mask_rows(img)
    return header(w, 32, len(pixels) + len(mask)) + bytes(pixels) + mask


def build():
    picture = draw_picture()
    images = [(s, 8, bmp_8bit(scaled(picture, s))) for s in SIZES]
    images += [(s, 32, bmp_32bit(scaled(picture, s))) for s in SIZES]
    expected = [3752, 2216, 1384, 9640, 4264, 1128]
    assert [len(b) for _, _, b in images] == expected, [len(b) for _, _, b in images]

    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, blob in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(blob), offset)
        offset += len(blob)
    out += b"".join(blob for _, _, blob in images)
    assert len(out) == FILE_BYTES, len(out)
    return out


def verify(path):
    """Have PIL decode the file: all three sizes, and every one of the six images."""
    with Image.open(path) as ico:
        sizes = sorted(ico.info["sizes"])
        if sizes != [(16, 16), (32, 32), (48, 48)]:
            sys.exit("make_icon: decoder sees sizes %s" % sizes)
        seen = []
        for i, entry in enumerate(ico.ico.entry):
            frame = ico.ico.frame(i)            # decodes that image's pixels and mask
            if frame.size != entry["dim"]:
                sys.exit("make_icon: a %s image decodes as %s" % (entry["dim"], frame.size))
            seen.append((entry["width"], entry["bpp"]))
        want = [(s, b) for b in (8, 32) for s in SIZES]
        if sorted(seen) != sorted(want):
            sys.exit("make_icon: decoder sees images %s" % seen)
        print("make_icon: %s decodes, sizes %s" % (path, ", ".join("%dx%d" % s for s in sizes)))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    out = sys.argv[1]
    data = build()
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(data)
    if os.path.getsize(out) != FILE_BYTES:
        sys.exit("make_icon: %s is not %d bytes" % (out, FILE_BYTES))
    verify(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
