"""Screenshots of the X display through `xwd -root`, read as RGB pixels, and
input through the X server's test extension (XTEST), as a user gives it."""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import time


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


class Input:
    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("cannot open the display")

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.1)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 30)
        self.x11.XFlush(self.dpy)
        time.sleep(0.4)

    def key(self, keysym, shift=False):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(keysym.encode()))
        shift_code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(b"Shift_L"))
        if shift:
            self.xtst.XTestFakeKeyEvent(self.dpy, shift_code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 20)
        if shift:
            self.xtst.XTestFakeKeyEvent(self.dpy, shift_code, 0, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.1)

    def type(self, text):
        for c in text:
            self.key(c, c.isupper())
        time.sleep(0.3)

    def unfocus(self):
        """Moves the pointer off every window and takes the keyboard from all of them."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, 2, 2, 0)
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XSetInputFocus(self.dpy, 0, 0, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.4)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)
