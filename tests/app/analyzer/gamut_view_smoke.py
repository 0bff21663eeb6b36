#!/usr/bin/python3
"""The gamut viewer drawn by Mesa's llvmpipe under Xvfb: measurement, reference and an sRGB
profile on screen; hiding the difference lines removes only pure red pixels; the wheel and a drag
change the picture.

The line check runs before the profile is shown: the profile's translucent hull is drawn after the
lines and tints those it covers, so they are no longer pure red there.

usage: gamut_view_smoke.py <GamutViewerShow> <profile.icc> <output folder>
"""
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import xvfb  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

BOUND = 60  # seconds a picture may take to show a mouse action on a loaded machine


def changed(a, b):
    """Pixels (x, y) that differ between two pictures of one size."""
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox()
    if not diff:
        return []
    pa, pb = a.convert("RGB").load(), b.convert("RGB").load()
    x0, y0, x1, y1 = diff
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if pa[x, y] != pb[x, y]]


def without_gl(show, profile, out):
    """Qt's X11 platform without any GL integration: the view says so instead of drawing, and the
    program lives on."""
    with xvfb.own_display("1366x768x24") as display:
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_XCB_GL_INTEGRATION="none")
        program = subprocess.Popen([show, profile], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        first = program.stdout.readline().strip()
        assert first.startswith("unavailable: OpenGL is not available"), first
        program.stdin.write(f"shot {out / 'gamut-view-without-gl.png'}\n")
        program.stdin.flush()
        assert program.stdout.readline().strip() == "done"
        program.stdin.write("quit\n")
        program.stdin.flush()
        assert program.wait(timeout=30) == 0


def main():
    show, profile, out = sys.argv[1:4]
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    with xvfb.own_display("1366x768x24") as display:
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1")
        info = subprocess.run(["glxinfo", "-B"], env=env, capture_output=True, text=True, timeout=60)
        assert "llvmpipe" in info.stdout, info.stdout + info.stderr
        program = subprocess.Popen([show, profile], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   text=True)
        try:
            first = program.stdout.readline().split()
            assert first and first[0] == "ready", first
            x, y, width, height = (int(v) for v in first[1:5])

            def ask(command):
                program.stdin.write(command + "\n")
                program.stdin.flush()
                reply = program.stdout.readline().strip()
                assert reply == "done", (command, reply)

            def shot(name):
                path = out / f"{name}.png"
                ask(f"shot {path}")
                return Image.open(path)

            def xdotool(*args):
                subprocess.run(["xdotool", *args], env=env, check=True, timeout=30)

            def shot_once_changed(name, since):
                """The view's picture once it differs from since: the mouse goes through the X
                server and the shot through the program's input, and on a loaded machine the shot
                can come first. None when it stays the same for BOUND seconds."""
                deadline = time.monotonic() + BOUND
                while True:
                    picture = shot(name)
                    if changed(since, picture):
                        return picture
                    if time.monotonic() > deadline:
                        return None

            with_lines = shot("gamut-view-differences")
            ask("diffs off")
            without = shot("gamut-view-no-differences")
            removed = changed(with_lines, without)
            assert len(removed) > 50, f"only {len(removed)} pixels changed"
            before, after = with_lines.convert("RGB").load(), without.convert("RGB").load()
            # The view's clear colour is see-through, and the window behind it shows one level
            # lighter or darker next to drawn lines in llvmpipe's composition: grey by one level is
            # not a removed line.
            def background_noise(p):
                a, b = before[p], after[p]
                return len(set(a)) == 1 and len(set(b)) == 1 and abs(a[0] - b[0]) <= 1
            not_red = [p for p in removed if before[p] != (255, 0, 0) and not background_noise(p)]
            assert sum(1 for p in removed if before[p] == (255, 0, 0)) > 50, "no red line pixels removed"
            assert not not_red, f"{len(not_red)} changed pixels were not pure red, e.g. {not_red[:5]}"
            ask("diffs on")
            ask("profile on")
            with_profile = shot("gamut-view")
            assert changed(with_lines, with_profile), "the profile changed nothing"

            centre_x, centre_y = x + width // 2, y + height // 2
            xdotool("mousemove", str(centre_x), str(centre_y), "click", "4")
            wheeled = shot_once_changed("gamut-view-wheel", with_profile)
            assert wheeled, "the wheel changed nothing"
            xdotool("mousemove", str(centre_x), str(centre_y), "mousedown", "1")
            xdotool("mousemove", str(centre_x + 120), str(centre_y + 40))
            xdotool("mousemove", str(centre_x + 200), str(centre_y + 60), "mouseup", "1")
            assert shot_once_changed("gamut-view-drag", wheeled), "the drag changed nothing"
        finally:
            if program.poll() is None:
                program.stdin.write("quit\n")
                program.stdin.flush()
                program.wait(timeout=30)
    without_gl(show, profile, out)
    print(f"gamut view: {len(removed)} red line pixels, wheel and drag redraw, a message without GL; "
          f"screenshots in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
