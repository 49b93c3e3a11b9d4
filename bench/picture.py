N = 1000
# a picture of N x N pixels loaded, flood-filled, turned grey, blurred, saved as PNG and JPEG
import os

from PIL import Image, ImageDraw, ImageFilter, ImageOps


def main():
    im = Image.open("input.png").convert("RGB")
    ImageDraw.floodfill(im, (10, 10), (255, 0, 0))
    im = ImageOps.grayscale(im).convert("RGB")
    im = im.filter(ImageFilter.SMOOTH)
    im.save("out.png")
    im.save("out.jpg", quality=75)
    png = os.path.getsize("out.png") > 0
    jpg = os.path.getsize("out.jpg") > 0
    print(f"{N}×{N}，PNG{-1 if png else 0}，JPEG{-1 if jpg else 0}")


main()
