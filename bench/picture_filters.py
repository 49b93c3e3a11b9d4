N = 1000
# a picture of N x N pixels read from PNG, then grey, blurred, sharpened, embossed, mosaic and mirrored
from PIL import Image, ImageFilter, ImageOps


def main():
    im = Image.open("input.png").convert("RGB")
    im = ImageOps.grayscale(im).convert("RGB")
    im = im.filter(ImageFilter.Kernel((3, 3), [1, 2, 1, 2, 4, 2, 1, 2, 1], 16))
    im = im.filter(ImageFilter.SHARPEN)
    im = im.filter(ImageFilter.EMBOSS)
    small = im.resize((N // 8, N // 8), Image.BOX)
    im = small.resize((N, N), Image.NEAREST)
    im = ImageOps.mirror(im)
    print(f"{im.width}×{im.height}")


main()
