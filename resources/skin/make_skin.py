#!/usr/bin/python3
"""Draws the Tallowin installer's skin: every picture the setup window uses.

All pictures are RGBA PNGs with straight alpha. Most are drawn at 4x and
scaled down with LANCZOS so that rounded edges and text come out smooth;
the window background's panel and page field are kept pixel-exact (box
filtered, no ringing) because the window code relies on their alpha values.

Colours follow one palette: teal and blue accents, green button text,
gold on the Ninecrown crown.

Usage: make_skin.py OUTDIR
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4                                   # supersampling factor

# Palette
TEAL = (1, 104, 121)                     # the maker's brand ground (banner)
BRAND_BLUE = (18, 110, 196)              # logo on light ground
ACCENT_BLUE = (0, 120, 215)              # hover / focus frames
GREEN_TEXT = (34, 150, 64)
RED = (232, 40, 48)                      # close buttons under the pointer
RED_DARK = (160, 20, 30)                 # close buttons pressed

# Window layout (pixels, inclusive corners) that the background must fit.
WINDOW = (900, 562)
PANEL = (22, 54, 884, 524)               # black, alpha 166
PANEL_ALPHA = 166
FIELD = (75, 123, 524, 442)              # where the pages lie: black, alpha 237
FIELD_ALPHA = 237
FIGURE_X = (560, 760)                    # the crowned crystal stays in this band
KEEP_CLEAR = {                           # (x, y, w, h) of things drawn over the panel
    "caption buttons": (762, 54, 123, 31),
    "title": (67, 57, 206, 24),
    "icon": (40, 56, 25, 25),
    "signature": (76, 452, 431, 67),
}


# ---------------------------------------------------------------- helpers

def font(px):
    return ImageFont.truetype(FONT, round(px * SS), index=0)


def big(w, h, colour=(0, 0, 0, 0)):
    """A transparent 4x canvas for a picture of w x h pixels."""
    return Image.new("RGBA", (w * SS, h * SS), colour)


def small(img):
    """Scale a 4x canvas down to its final size."""
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def s(*values):
    """Scale 1x coordinates to the 4x canvas."""
    return [round(v * SS) for v in values]


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def linear(size, p0, p1, c0, c1):
    """RGBA image of `size` shaded from colour c0 at p0 to c1 at p1.

    Computed at quarter size and scaled up: the gradient is smooth anyway."""
    w, h = max(1, size[0] // 4), max(1, size[1] // 4)
    dx, dy = (p1[0] - p0[0]) / 4, (p1[1] - p0[1]) / 4
    ox, oy = p0[0] / 4, p0[1] / 4
    n = dx * dx + dy * dy or 1
    data = []
    for y in range(h):
        for x in range(w):
            t = min(1, max(0, ((x - ox) * dx + (y - oy) * dy) / n))
            data.append(mix(c0, c1, t))
    img = Image.new("RGBA", (w, h))
    img.putdata(data)
    return img.resize(size, Image.BILINEAR)


def shade_polygon(img, points, p0, p1, c0, c1):
    """Fill a polygon (1x coordinates) with a linear gradient, on a 4x canvas."""
    xs, ys = [x for x, _ in points], [y for _, y in points]
    bx, by = s(math.floor(min(xs)) - 1, math.floor(min(ys)) - 1)
    bw, bh = s(math.ceil(max(xs)) + 2 - min(xs), math.ceil(max(ys)) + 2 - min(ys))
    mask = Image.new("L", (bw, bh), 0)
    ImageDraw.Draw(mask).polygon([(X - bx, Y - by) for X, Y in (s(x, y) for x, y in points)], fill=255)
    a, b = s(*p0), s(*p1)
    grad = linear((bw, bh), (a[0] - bx, a[1] - by), (b[0] - bx, b[1] - by), c0, c1)
    grad.putalpha(ImageChops.multiply(grad.getchannel("A"), mask))
    img.alpha_composite(grad, (bx, by))


def text_centre(draw, box, text, px, colour, bold=True, dy=0.0):
    """Centre a line of text in box (1x coordinates) on a 4x canvas."""
    x0, y0, x1, y1 = box
    f = font(px)
    draw.text(s((x0 + x1) / 2, (y0 + y1) / 2 + dy), text, font=f, fill=colour,
              anchor="mm", stroke_width=round(0.35 * SS) if bold else 0, stroke_fill=colour)


def glow(size, centre, radii, colour, peak, blur=6):
    """Soft elliptical glow (1x coordinates) for a 4x canvas of `size`.

    Drawn at 1x and scaled up: a glow has no edges to keep sharp."""
    layer = Image.new("L", (size[0] // SS, size[1] // SS), 0)
    cx, cy = centre
    rx, ry = radii
    d = ImageDraw.Draw(layer)
    steps = 24
    for i in range(steps):
        k = 1 - i / steps
        d.ellipse((cx - rx * k, cy - ry * k, cx + rx * k, cy + ry * k),
                  fill=round(peak * (i + 1) / steps))
    layer = layer.filter(ImageFilter.GaussianBlur(blur)).resize(size, Image.BILINEAR)
    out = Image.new("RGBA", size, colour + (0,))
    out.putalpha(layer)
    return out


def sparkle(draw, cx, cy, r, colour):
    """A four-pointed star (1x coordinates)."""
    t = r * 0.18
    pts = [(cx, cy - r), (cx + t, cy - t), (cx + r, cy), (cx + t, cy + t),
           (cx, cy + r), (cx - t, cy + t), (cx - r, cy), (cx - t, cy - t)]
    draw.polygon([tuple(s(x, y)) for x, y in pts], fill=colour)


# ------------------------------------------------------ window background

def clip_to(layer, mask):
    """Keep `layer` only where `mask` (an L image) is set."""
    layer.putalpha(ImageChops.multiply(layer.getchannel("A"), mask))
    return layer


def crown(img, cx, base_y):
    """The nine-pointed Ninecrown crown; its band's lower edge is at base_y."""
    half, sag, band_h = 60, 5, 17
    step = 2 * half / 8

    def arc(x, y):                       # the round band seen a little from above
        return y + sag * (1 - ((x - cx) / half) ** 2)

    tips = [(cx - half + k * step, base_y - 48 - (4 - abs(k - 4)) * 5.5) for k in range(9)]
    edge_xs = [cx - half + i * (2 * half / 24) for i in range(25)]
    body = []
    for k, (x, y) in enumerate(tips):
        if k:
            body.append((x - step / 2, arc(x - step / 2, base_y - band_h - 10)))   # valley
        body.append((x, y))
    body += [(x, arc(x, base_y)) for x in reversed(edge_xs)]
    band = [(x, arc(x, base_y - band_h)) for x in edge_xs] + [(x, arc(x, base_y)) for x in reversed(edge_xs)]

    # dark rim under everything, then the gold body
    shape = Image.new("L", img.size, 0)
    sd = ImageDraw.Draw(shape)
    sd.polygon([tuple(s(x, y)) for x, y in body], fill=255)
    for x, y in tips:
        sd.ellipse(s(x - 4.5, y - 4.5, x + 4.5, y + 4.5), fill=255)
    img.paste((86, 46, 4, 255), (0, 0), shape.filter(ImageFilter.MaxFilter(2 * SS + 1)))
    gold = big(*WINDOW)
    shade_polygon(gold, body, (cx - half, base_y - 70), (cx + half, base_y),
                  (255, 238, 150), (222, 136, 16))
    # each point is bevelled: its right half in shadow
    for x, y in tips:
        right = [(x, y), (x + step / 2, arc(x + step / 2, base_y - band_h - 10)),
                 (x + step / 2, arc(x + step / 2, base_y - band_h)), (x, arc(x, base_y - band_h))]
        shade_polygon(gold, right, (x, y), (x, base_y - band_h), (230, 150, 30, 200), (180, 100, 10, 200))
    img.alpha_composite(clip_to(gold, shape))

    d = ImageDraw.Draw(img)
    for x, y in tips:
        d.ellipse(s(x - 3.6, y - 3.6, x + 3.6, y + 3.6), fill=(255, 214, 96))
        d.ellipse(s(x - 2.4, y - 2.8, x + 0.2, y - 0.2), fill=(255, 252, 228))
    # band with a row of gems, the ruby in the middle
    shade_polygon(img, band, (cx, base_y - band_h), (cx, base_y + sag), (250, 198, 70), (160, 88, 6))
    d.line([tuple(s(x, arc(x, base_y - band_h) + 0.5)) for x in edge_xs], fill=(255, 246, 196), width=SS)
    d.line([tuple(s(x, arc(x, base_y) - 1.5)) for x in edge_xs], fill=(120, 66, 4), width=SS)
    for k in range(-3, 4):
        x = cx + k * 15.5
        y = arc(x, base_y - band_h / 2)
        r = 5 if k == 0 else 3.2
        colour = (230, 36, 60) if k == 0 else ((90, 230, 235) if k % 2 else (255, 250, 235))
        d.ellipse(s(x - r - 1, y - r - 1, x + r + 1, y + r + 1), fill=(86, 46, 4))
        d.ellipse(s(x - r, y - r, x + r, y + r), fill=colour)
        d.ellipse(s(x - r * 0.55, y - r * 0.6, x - r * 0.05, y - r * 0.1), fill=(255, 255, 255))


def crystal(img, cx, top, bottom, width, light=1.0):
    """A hexagonal crystal with pointed ends, lit from the upper left."""
    hw = width / 2
    y1 = top + (bottom - top) * 0.27          # upper shoulder
    y2 = top + (bottom - top) * 0.80          # lower shoulder
    T, B = (cx + hw * 0.08, top), (cx - hw * 0.04, bottom)
    L1, R1 = (cx - hw, y1 - 6 * hw / 60), (cx + hw, y1 - 10 * hw / 60)
    F1l, F1r = (cx - hw * 0.42, y1 + 8 * hw / 60), (cx + hw * 0.50, y1 + 4 * hw / 60)
    L2, R2 = (cx - hw * 0.88, y2), (cx + hw * 0.82, y2 - 4 * hw / 60)
    F2l, F2r = (cx - hw * 0.36, y2 + 14 * hw / 60), (cx + hw * 0.44, y2 + 12 * hw / 60)

    def c(rgb):
        return tuple(min(255, round(v * light)) for v in rgb)

    faces = [
        # (polygon, gradient start, end, colour at start, colour at end)
        ([L1, F1l, F2l, L2], L1, F2l, c((150, 246, 250)), c((24, 150, 172))),      # left
        ([F1l, F1r, F2r, F2l], F1l, F2r, c((96, 224, 236)), c((8, 112, 140))),     # front
        ([F1r, R1, R2, F2r], F1r, R2, c((20, 128, 156)), c((4, 60, 86))),          # right
        ([T, L1, F1l], T, F1l, c((226, 255, 255)), c((120, 232, 240))),           # top left
        ([T, F1l, F1r], T, F1r, c((190, 252, 255)), c((70, 206, 222))),           # top front
        ([T, F1r, R1], T, R1, c((90, 200, 216)), c((24, 120, 150))),              # top right
        ([L2, F2l, B], L2, B, c((40, 170, 190)), c((6, 80, 104))),                # foot left
        ([F2l, F2r, B], F2l, B, c((14, 120, 146)), c((4, 58, 80))),               # foot front
        ([F2r, R2, B], F2r, B, c((6, 78, 104)), c((2, 40, 60))),                  # foot right
    ]
    layer = big(*WINDOW)
    for pts, p0, p1, c0, c1 in faces:
        shade_polygon(layer, pts, p0, p1, c0, c1)
    silhouette = layer.getchannel("A")
    # light inside the stone, and a glint sweeping across its upper half
    core = glow(layer.size, (cx - hw * 0.1, (top + bottom) / 2), (hw * 0.55, (bottom - top) * 0.28),
                (220, 255, 255), round(110 * light), blur=max(2, hw / 6))
    streak = Image.new("L", layer.size, 0)
    ImageDraw.Draw(streak).polygon([tuple(s(x, y)) for x, y in [
        (cx - hw, y1 + hw * 0.55), (cx + hw, y1 - hw * 0.35),
        (cx + hw, y1 - hw * 0.05), (cx - hw, y1 + hw * 0.85)]], fill=70)
    shine = Image.new("RGBA", layer.size, (255, 255, 255, 0))
    shine.putalpha(streak)
    layer.alpha_composite(clip_to(core, silhouette))
    layer.alpha_composite(clip_to(shine, silhouette))
    img.alpha_composite(layer)
    d = ImageDraw.Draw(img)
    edge = (200, 255, 255, 150)
    for a, b in [(T, F1l), (T, F1r), (L1, F1l), (F1l, F1r), (F1r, R1),
                 (F1l, F2l), (F1r, F2r), (L2, F2l), (F2l, F2r), (F2r, R2), (F2l, B), (F2r, B)]:
        d.line(s(*a, *b), fill=edge, width=max(1, round(0.8 * SS * min(1, hw / 40))))
    # bright rim down the lit side
    d.line(s(*T, *L1, *L2, *B), fill=(225, 255, 255, 255),
           width=max(1, round(1.1 * SS * min(1, hw / 40))), joint="curve")


def figure_layer():
    """The opaque crowned crystal over its pedestal, with glow (4x canvas)."""
    w, h = WINDOW
    img = big(w, h)
    cx = 660

    img.alpha_composite(glow(img.size, (cx, 270), (92, 190), (40, 210, 220), 120))
    img.alpha_composite(glow(img.size, (cx, 50), (70, 40), (255, 210, 90), 90))

    # pedestal: a floating hexagonal dais with a glowing rim
    top_y, depth, side = 478, 15, 14
    hexa = [(cx - 80, top_y), (cx - 44, top_y - depth), (cx + 44, top_y - depth),
            (cx + 80, top_y), (cx + 44, top_y + depth), (cx - 44, top_y + depth)]
    sides = [(cx - 80, top_y), (cx - 44, top_y + depth), (cx + 44, top_y + depth),
             (cx + 80, top_y), (cx + 80, top_y + side), (cx + 44, top_y + depth + side),
             (cx - 44, top_y + depth + side), (cx - 80, top_y + side)]
    shade_polygon(img, sides, (cx - 80, 0), (cx + 80, 0), (44, 64, 82), (14, 22, 32))
    shade_polygon(img, hexa, (cx - 60, top_y - depth), (cx + 60, top_y + depth),
                  (70, 96, 118), (30, 44, 60))
    d = ImageDraw.Draw(img)
    d.line(s(*sum(hexa + [hexa[0]], ())), fill=(80, 230, 240, 255), width=round(1.2 * SS), joint="curve")
    d.line(s(cx - 44, top_y + depth, cx - 44, top_y + depth + side), fill=(60, 84, 104, 255), width=SS)
    d.line(s(cx + 44, top_y + depth, cx + 44, top_y + depth + side), fill=(10, 16, 24, 255), width=SS)
    # a pool of light and two rings on the dais
    img.alpha_composite(glow(img.size, (cx, top_y), (56, 10), (120, 250, 255), 200))
    d = ImageDraw.Draw(img)
    d.ellipse(s(cx - 50, top_y - 9, cx + 50, top_y + 9), outline=(150, 250, 255, 255), width=SS)
    d.ellipse(s(cx - 36, top_y - 6, cx + 36, top_y + 6), outline=(150, 250, 255, 160), width=round(0.7 * SS))
    # beam of light rising from the dais
    beam = Image.new("L", (w, h), 0)
    ImageDraw.Draw(beam).polygon([(cx - 34, top_y), (cx - 10, 160), (cx + 10, 160), (cx + 34, top_y)], fill=70)
    beam = beam.filter(ImageFilter.GaussianBlur(5)).resize(img.size, Image.BILINEAR)
    layer = Image.new("RGBA", img.size, (140, 250, 255, 0))
    layer.putalpha(beam)
    img.alpha_composite(layer)

    # orbit ring: back half behind the crystal, front half over it
    ring = s(cx - 92, 300 - 20, cx + 92, 300 + 20)
    d = ImageDraw.Draw(img)
    d.arc(ring, 180, 360, fill=(150, 100, 20, 255), width=round(2.2 * SS))

    crystal(img, cx, 104, 448, 118)

    d = ImageDraw.Draw(img)
    d.arc(ring, 0, 180, fill=(255, 206, 90, 255), width=round(2.6 * SS))
    d.arc(s(cx - 92, 300 - 19, cx + 92, 300 + 19), 20, 160, fill=(255, 246, 200, 255), width=SS)

    # small shards drifting beside it
    crystal(img, 592, 206, 262, 20, light=0.95)
    crystal(img, 732, 330, 374, 16, light=0.8)
    crystal(img, 606, 380, 408, 10, light=0.75)

    crown(img, cx, 90)

    d = ImageDraw.Draw(img)
    for x, y, r in [(604, 112, 9), (722, 124, 7), (700, 224, 6), (578, 328, 6), (744, 262, 5)]:
        sparkle(d, x, y, r, (255, 255, 240, 255))
    return img


def plain_panel():
    """The translucent panel with the page field, without the figure."""
    w, h = WINDOW
    # Panel: drawn at 4x and box-filtered, so straight edges stay exact.
    mask = Image.new("L", (w * SS, h * SS), 0)
    x0, y0, x1, y1 = PANEL
    ImageDraw.Draw(mask).rounded_rectangle((x0 * SS, y0 * SS, (x1 + 1) * SS - 1, (y1 + 1) * SS - 1),
                                     radius=6 * SS, fill=PANEL_ALPHA)
    mask = mask.resize((w, h), Image.BOX)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.putalpha(mask)
    fx0, fy0, fx1, fy1 = FIELD
    img.paste((0, 0, 0, FIELD_ALPHA), (fx0, fy0, fx1 + 1, fy1 + 1))
    return img


def window_background():
    w, h = WINDOW
    img = plain_panel()
    figure = small(figure_layer())
    # nothing of the figure may reach beyond its band
    band = Image.new("L", (w, h), 0)
    band.paste(255, (FIGURE_X[0], 0, FIGURE_X[1] + 1, h))
    figure.putalpha(ImageChops.multiply(figure.getchannel("A"), band))
    img.alpha_composite(figure)
    return img


def check_background(img):
    """The window code draws controls at fixed places; make sure they fit."""
    px = img.load()
    plain = plain_panel().load()
    problems = []
    x0, y0, x1, y1 = FIELD
    if any(px[x, y] != (0, 0, 0, FIELD_ALPHA) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)):
        problems.append("page field is not exactly black at alpha %d" % FIELD_ALPHA)
    for name, (x, y, w, h) in KEEP_CLEAR.items():
        if any(px[i, j] != plain[i, j] for i in range(x, x + w) for j in range(y, y + h)):
            problems.append("the figure reaches into the %s area" % name)
    x0, y0, x1, y1 = PANEL
    mx, my = (x0 + x1) // 2, (y0 + y1) // 2
    inside = [(x0, my), (x1, my), (mx - 100, y0), (mx - 100, y1)]
    outside = [(x0 - 1, my), (x1 + 1, my), (mx - 100, y0 - 1), (mx - 100, y1 + 1)]
    if any(px[p] != (0, 0, 0, PANEL_ALPHA) for p in inside) or any(px[p][3] for p in outside):
        problems.append("panel does not span %s at alpha %d" % (PANEL, PANEL_ALPHA))
    W, H = img.size
    edge = [(x, 0) for x in range(W)] + [(x, H - 1) for x in range(W)] + \
           [(0, y) for y in range(H)] + [(W - 1, y) for y in range(H)]
    if any(px[p][3] for p in edge):
        problems.append("window edge is not transparent")
    if not any(px[x, y][3] == 255 for x in range(*FIGURE_X) for y in range(0, PANEL[1])):
        problems.append("figure does not rise above the panel")
    if px[(FIGURE_X[0] + FIGURE_X[1]) // 2, 300][3] != 255:
        problems.append("figure is not opaque")
    return problems


# ------------------------------------------------------------ caption bar

def caption_button(kind, state):
    w = 39 if kind == "close" else 28
    h = 20
    img = big(w, h)
    d = ImageDraw.Draw(img)
    if state != "normal":
        if kind == "close":
            face = (RED if state == "hover" else RED_DARK) + (255,)
        else:
            face = (255, 255, 255, 48) if state == "hover" else (255, 255, 255, 84)
        d.rounded_rectangle(s(0, 0, w, h), radius=3 * SS, fill=face)
    ink = (200, 204, 208, 255) if state == "normal" else (255, 255, 255, 255)

    def box(x0, y0, x1, y1, **kw):      # whole pixels, so the strokes stay crisp
        d.rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), **kw)

    c = w // 2                          # glyphs are 10 px wide, centred
    if kind == "min":
        box(c - 5, 10, c + 5, 11, fill=ink)
    elif kind == "max":
        box(c - 5, 5, c + 5, 15, outline=ink, width=SS)
    elif kind == "restore":
        d.line(s(c - 2.5, 5.5, c + 4.5, 5.5, c + 4.5, 12.5), fill=ink, width=SS)
        box(c - 5, 8, c + 3, 16, outline=ink, width=SS)
    else:
        c = w / 2
        d.line(s(c - 4.5, 5.5, c + 4.5, 14.5), fill=ink, width=round(1.3 * SS))
        d.line(s(c - 4.5, 14.5, c + 4.5, 5.5), fill=ink, width=round(1.3 * SS))
    return small(img)


# ------------------------------------------------------------- the pages

def page():
    w, h = 480, 360
    centre, edge = (246, 251, 255), (196, 224, 244)
    data = []
    for y in range(h):
        for x in range(w):
            r = math.hypot((x - (w - 1) / 2) / (w / 2), (y - (h - 1) / 2) / (h / 2)) / math.sqrt(2)
            data.append(mix(centre, edge, r ** 1.3) + (255,))
    img = Image.new("RGBA", (w, h))
    img.putdata(data)
    return img


def push_button(text, w, state, h=67):
    """White rounded face with green words; four states."""
    img = big(w, h)
    faces = {
        # face top, face bottom, border, text colour, shadow alpha
        "normal": ((255, 255, 255), (236, 242, 244), (198, 210, 214), GREEN_TEXT, 70),
        "hover": ((255, 255, 255), (226, 248, 236), (120, 200, 150), (28, 172, 74), 80),
        "pressed": ((226, 234, 236), (246, 249, 250), (170, 186, 190), (24, 122, 52), 40),
        "disabled": ((244, 244, 244), (232, 232, 232), (210, 210, 210), (166, 166, 166), 35),
    }
    top, bottom, border, ink, shadow_alpha = faces[state]
    off = 1 if state == "pressed" else 0
    x0, y0, x1, y1 = 3, 2 + off, w - 3 - 1 / SS, h - 5 + off - 1 / SS
    radius = 9

    shadow = Image.new("L", img.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle(s(x0, y0 + 2, x1, y1 + 2), radius=radius * SS, fill=shadow_alpha)
    shadow = shadow.filter(ImageFilter.GaussianBlur(1.5 * SS))
    layer = Image.new("RGBA", img.size, (0, 40, 50, 0))
    layer.putalpha(shadow)
    img.alpha_composite(layer)

    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(s(x0, y0, x1, y1), radius=radius * SS, fill=255)
    grad = linear(img.size, s(0, y0), s(0, y1), top + (255,), bottom + (255,))
    img.paste(grad, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(x0, y0, x1, y1), radius=radius * SS, outline=border + (255,), width=SS)
    if state != "pressed":   # a soft inner highlight along the top
        d.line(s(x0 + radius, y0 + 1.5, x1 - radius, y0 + 1.5), fill=(255, 255, 255, 200), width=SS)
    text_centre(d, (x0, y0, x1, y1), text, 25, ink + (255,), dy=-0.5)
    return small(img)


def close_button(state):
    w, h = 37, 18
    img = big(w, h)
    d = ImageDraw.Draw(img)
    if state != "normal":
        face = (RED if state == "hover" else RED_DARK) + (255,)
        d.rounded_rectangle(s(0, 0, w, h), radius=3 * SS, fill=face)
    cx, cy = w / 2, h / 2
    lw = round(1.5 * SS)
    d.line(s(cx - 4, cy - 4, cx + 4, cy + 4), fill=(255, 255, 255, 255), width=lw)
    d.line(s(cx - 4, cy + 4, cx + 4, cy - 4), fill=(255, 255, 255, 255), width=lw)
    return small(img)


def checkbox(ticked, hover):
    img = big(15, 15)
    d = ImageDraw.Draw(img)
    frame = ACCENT_BLUE if hover else (150, 160, 172)
    fill = (240, 248, 255) if hover else (255, 255, 255)
    d.rounded_rectangle((0, 0, 15 * SS - 1, 15 * SS - 1), radius=2.5 * SS, fill=fill + (255,),
                        outline=frame + (255,), width=SS)
    if ticked:
        d.line(s(3.4, 7.6, 6.2, 10.4, 11.6, 4.4), fill=(36, 164, 64, 255), width=round(2 * SS), joint="curve")
    return small(img)


# ------------------------------------------------------------ maker's logo

def logo_mark(d, x, y, size, colour):
    """The maker's mark: an open ring (a 'C') with a wing stroke and a gem."""
    r = size / 2
    cx, cy = x + r, y + r
    d.arc(s(cx - r, cy - r, cx + r, cy + r), 40, 320, fill=colour, width=round(size * 0.16 * SS))
    d.polygon([tuple(s(px, py)) for px, py in
               [(cx - r * 0.35, cy + r * 0.05), (cx + r * 0.95, cy - r * 0.42),
                (cx + r * 0.30, cy + r * 0.30)]], fill=colour)
    g = r * 0.22
    d.polygon([tuple(s(px, py)) for px, py in
               [(cx + r * 0.78, cy + r * 0.30 - g), (cx + r * 0.78 + g, cy + r * 0.30),
                (cx + r * 0.78, cy + r * 0.30 + g), (cx + r * 0.78 - g, cy + r * 0.30)]], fill=colour)


def draw_logo(img, ox, oy, scale, colour, slogan_colour):
    """Mark, word mark and slogan; the block is 176 x 70 at scale 1."""
    d = ImageDraw.Draw(img)
    k = scale
    logo_mark(d, ox + 4 * k, oy + 13 * k, 42 * k, colour)
    word = font(30 * k)
    d.text(s(ox + 54 * k, oy + 33 * k), "Corvane", font=word, fill=colour, anchor="ls",
           stroke_width=round(0.5 * k * SS), stroke_fill=colour)
    d.line(s(ox + 55 * k, oy + 39.5 * k, ox + 170 * k, oy + 39.5 * k), fill=slogan_colour, width=max(1, round(0.8 * k * SS)))
    d.text(s(ox + 55 * k, oy + 56 * k), "用心做好每一款工具", font=font(12.6 * k), fill=slogan_colour, anchor="ls")


def logo():
    img = big(176, 70)
    draw_logo(img, 0, 0, 1.0, BRAND_BLUE + (255,), (70, 140, 205, 255))
    return small(img)


def banner():
    w, h = 450, 250
    img = big(w, h, TEAL + (255,))
    # a faint lighter halo behind the logo; the rim stays the exact brand teal
    img.alpha_composite(glow(img.size, (w / 2, h / 2), (150, 80), (40, 160, 172), 150))
    scale = 1.7
    draw_logo(img, (w - 176 * scale) / 2 - 2, (h - 70 * scale) / 2, scale,
              (255, 255, 255, 255), (214, 240, 244, 255))
    img = small(img)
    # the glow must not tint the corners
    for x, y in [(0, 0), (w - 20, 0), (0, h - 20), (w - 20, h - 20)]:
        img.paste(TEAL + (255,), (x, y, x + 20, y + 20))
    return img


# --------------------------------------------------------- progress, edit

def progress(kind):
    w, h = 122, 11
    img = big(w, h)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(s(0, 0, w, h), radius=5.5 * SS, fill=255)
    if kind == "track":
        body = Image.new("RGBA", img.size, (0, 0, 0, 110))
        img.paste(body, (0, 0), mask)
        ImageDraw.Draw(img).rounded_rectangle(s(0, 0, w, h), radius=5.5 * SS,
                                              outline=(255, 255, 255, 40), width=SS)
    else:
        body = linear(img.size, (0, 0), (img.width, 0), (52, 190, 76, 255), (250, 214, 40, 255))
        img.paste(body, (0, 0), mask)
        shine = Image.new("L", img.size, 0)
        ImageDraw.Draw(shine).rounded_rectangle(s(3, 1.2, w - 3, 5), radius=2 * SS, fill=90)
        layer = Image.new("RGBA", img.size, (255, 255, 255, 0))
        layer.putalpha(shine)
        img.alpha_composite(layer)
    return small(img)


def edit_frame(w, h, frame, inner=None):
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=frame + (255,))
    if inner:
        d.rectangle((1, 1, w - 2, h - 2), outline=inner + (255,))
    return img


def scroll_arrow(up):
    img = big(12, 12)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(0, 0, 12, 12), radius=2 * SS, fill=(232, 236, 240, 255))
    pts = [(2.5, 8), (9.5, 8), (6, 3.8)] if up else [(2.5, 4), (9.5, 4), (6, 8.2)]
    d.polygon([tuple(s(x, y)) for x, y in pts], fill=(96, 108, 120, 255))
    return small(img)


def scroll_thumb():
    img = big(12, 24)
    ImageDraw.Draw(img).rounded_rectangle(s(2, 1, 10, 23), radius=4 * SS, fill=(176, 186, 196, 255),
                                          outline=(150, 162, 174, 255), width=SS)
    return small(img)


def scroll_track():
    img = Image.new("RGBA", (12, 24), (242, 244, 246, 255))
    ImageDraw.Draw(img).line((0, 0, 0, 23), fill=(226, 230, 234, 255))
    return img


def menu_tick():
    img = big(12, 12)
    ImageDraw.Draw(img).line(s(2.2, 6.2, 4.8, 8.8, 9.8, 3.2), fill=(48, 56, 64, 255),
                             width=round(1.6 * SS), joint="curve")
    return small(img)


# ------------------------------------------------------------------ main

def pictures():
    yield "window_background.png", (900, 562), window_background
    for kind in ("min", "max", "restore", "close"):
        for state in ("normal", "hover", "pressed"):
            yield ("caption_%s_%s.png" % (kind, state), (39 if kind == "close" else 28, 20),
                   lambda k=kind, st=state: caption_button(k, st))
    yield "page.png", (480, 360), page
    for state in ("normal", "hover", "pressed", "disabled"):
        yield "button_install_%s.png" % state, (189, 67), lambda st=state: push_button("立即安装", 189, st)
        yield "button_exit_%s.png" % state, (190, 67), lambda st=state: push_button("退 出", 190, st)
    for state in ("normal", "hover", "pressed"):
        yield "button_close_%s.png" % state, (37, 18), lambda st=state: close_button(st)
    for name, ticked, hover in [("off", 0, 0), ("off_hover", 0, 1), ("on", 1, 0), ("on_hover", 1, 1)]:
        yield "checkbox_%s.png" % name, (15, 15), lambda t=ticked, hv=hover: checkbox(t, hv)
    yield "logo.png", (176, 70), logo
    yield "banner.png", (450, 250), banner
    yield "progress_track.png", (122, 11), lambda: progress("track")
    yield "progress_fill.png", (122, 11), lambda: progress("fill")
    yield "edit_frame.png", (201, 31), lambda: edit_frame(201, 31, (160, 172, 188))
    yield "edit_frame_hover.png", (262, 34), lambda: edit_frame(262, 34, (122, 172, 226))
    yield "edit_frame_focus.png", (262, 34), lambda: edit_frame(262, 34, ACCENT_BLUE, (206, 228, 250))
    yield "scroll_up.png", (12, 12), lambda: scroll_arrow(True)
    yield "scroll_down.png", (12, 12), lambda: scroll_arrow(False)
    yield "scroll_thumb.png", (12, 24), scroll_thumb
    yield "scroll_track.png", (12, 24), scroll_track
    yield "menu_tick.png", (12, 12), menu_tick


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_skin.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    problems = []
    count = 0
    for name, size, make in pictures():
        img = make()
        if img.mode != "RGBA" or img.size != size:
            problems.append("%s is %s %s, expected RGBA %s" % (name, img.mode, img.size, size))
        if name == "window_background.png":
            problems += check_background(img)
        if name in ("page.png", "banner.png") and img.getextrema()[3] != (255, 255):
            problems.append("%s must be opaque" % name)
        if name == "banner.png":
            for x, y in [(0, 0), (430, 0), (0, 230), (430, 230)]:
                if img.crop((x, y, x + 20, y + 20)).getcolors() != [(400, TEAL + (255,))]:
                    problems.append("banner corner at %d,%d is not brand teal" % (x, y))
        if name == "progress_fill.png":
            row = [img.getpixel((x, 5)) for x in range(6, 116)]
            if any(p[3] != 255 for p in row) or not (row[0][1] > row[0][0] and row[-1][0] > 200):
                problems.append("progress fill must be opaque, green on the left, yellow on the right")
        img.save(os.path.join(out, name), optimize=False)
        count += 1
    for p in problems:
        print("make_skin: " + p, file=sys.stderr)
    if problems:
        return 1
    print("make_skin: wrote %d pictures to %s" % (count, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
