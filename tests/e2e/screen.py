"""Looking at screenshots the way a user looks at the window: colours at known spots."""
from PIL import Image


def load(path):
    return Image.open(path).convert("RGB")


def green_pixels(image, rect):
    """How many clearly green pixels lie in the rectangle: the words on an enabled button face."""
    left, top, width, height = rect
    n = 0
    for y in range(top, top + height):
        for x in range(left, left + width):
            r, g, b = image.getpixel((x, y))
            n += g - r > 60 and g - b > 40
    return n


def close_to(colour, want, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))
