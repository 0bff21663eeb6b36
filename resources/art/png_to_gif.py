#!/usr/bin/python3
"""Converts every "<name>.gif.png" below a folder into "<name>.gif" (palette, transparency kept)."""
import pathlib
import sys

from PIL import Image


def main():
    for png in pathlib.Path(sys.argv[1]).rglob("*.gif.png"):
        gif = png.with_suffix("")
        rgba = Image.open(png).convert("RGBA")
        alpha = rgba.getchannel("A")
        paletted = rgba.convert("RGB").convert("P", palette=Image.Palette.ADAPTIVE, colors=255)
        # Index 255 is the transparent colour for pixels that are mostly transparent.
        mask = alpha.point(lambda a: 255 if a < 128 else 0)
        paletted.paste(255, mask=mask)
        paletted.save(gif, transparency=255)
        png.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
