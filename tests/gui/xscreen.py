"""Screenshots of the X display through `xwd -root`, read as RGB pixels."""
import os
import struct
import subprocess


class Shot:
    """The screen as RGB pixels, read from `xwd -root` (TrueColor, 24 or 32 bits per pixel)."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        (size, _, _, depth, self.width, self.height, _, byte_order, _, _, _, bpp, line, _,
         red, green, blue, _, ncolors) = header[:19]
        self.little = byte_order == 0
        self.bpp, self.line = bpp // 8, line
        self.masks = (red, green, blue)
        self.pixels = data[size + ncolors * 12:]

    def rgb(self, x, y):
        at = y * self.line + x * self.bpp
        raw = self.pixels[at:at + self.bpp]
        value = int.from_bytes(raw, "little" if self.little else "big")
        out = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            out.append((value & mask) >> shift)
        return tuple(out)

    def dark(self, x0, y0, w, h, limit=110):
        """How many pixels of the area are drawn in a dark (text) colour."""
        n = 0
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                r, g, b = self.rgb(x, y)
                if r + g + b < 3 * limit:
                    n += 1
        return n

    def box(self, background=(0, 0, 0)):
        """The bounding box of everything that is not the root window's black."""
        xs, ys = [], []
        for y in range(0, self.height, 2):
            for x in range(0, self.width, 2):
                if self.rgb(x, y) != background:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 2 - min(xs), max(ys) + 2 - min(ys)

    def ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(bytes(c for y in range(self.height) for x in range(self.width) for c in self.rgb(x, y)))


def screenshot(name=None):
    data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True, timeout=30).stdout
    shot = Shot(data)
    keep = os.environ.get("VAKUSU_SCREENSHOT_DIR")
    if keep and name:
        os.makedirs(keep, exist_ok=True)
        shot.ppm(os.path.join(keep, name + ".ppm"))
    return shot
