N = 1000
# a picture of N x N pixels read from PNG, written as PNG and as JPEG, the JPEG read back
import os

from PIL import Image


def main():
    im = Image.open("input.png").convert("RGB")
    im.save("out.png")
    im.save("out.jpg", quality=75)
    back = Image.open("out.jpg")
    back.load()
    if os.path.getsize("out.png") > 0 and os.path.getsize("out.jpg") > 0:
        print(f"{back.width}×{back.height}　保存済み")


main()
