N = 1000
# a picture of N x N pixels read from PNG; its white half flood-filled red, then back to white
from PIL import Image, ImageDraw


def main():
    im = Image.open("input.png").convert("RGB")
    for i in range(10):
        ImageDraw.floodfill(im, (10, 10), (255, 0, 0))
        ImageDraw.floodfill(im, (10, 10), (255, 255, 255))
    a = "&h%02X%02X%02X" % im.getpixel((10, 10))
    b = "&h%02X%02X%02X" % im.getpixel((N - 10, 10))
    print(a + b)


main()
