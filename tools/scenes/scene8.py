"""Picture 8: a snowman at dusk.

A friendly snowman stands on a snowy hill under a sky that fades from
peach and coral at the horizon through rose and lavender up to dusk blue.
The first evening star has come out; across the valley a little cottage
with a lit window sits among firs, and the snow carries lavender shadows.

Composed on a 4:3 canvas in "design units" of a 1024 x 768 frame (scaled
up for supersampling), then Lanczos-resampled to the requested size with
film grain added last.
"""

import math

import cairo
import numpy as np

from . import paint
from .design import DW, DH

SEED = 8000

# palette
DUSK_BLUE = paint.hex_color("#232a57")
HORIZON_PEACH = paint.hex_color("#ffc9a0")
SNOW_LIT = np.array(paint.hex_color("#fbe9e4"), np.float32)
SNOW_SHADE = np.array(paint.hex_color("#a99ccc"), np.float32)
SNOW_DEEP = np.array(paint.hex_color("#7f74ae"), np.float32)


def _sky(w, h, rng):
    stops = [
        (0.00, paint.hex_color("#1f2653")),
        (0.16, paint.hex_color("#2f3669")),
        (0.32, paint.hex_color("#4d4c86")),
        (0.45, paint.hex_color("#7d6ca6")),
        (0.54, paint.hex_color("#b287b6")),
        (0.61, paint.hex_color("#e09fae")),
        (0.665, paint.hex_color("#f6b49b")),
        (0.71, paint.hex_color("#ffcaa0")),
        (1.00, paint.hex_color("#ffd9b0")),
    ]
    sky = paint.vertical_gradient(w, h, stops)
    # warm afterglow where the sun went down, low on the left
    yy = np.arange(h, dtype=np.float32)[:, None] / h
    xx = np.arange(w, dtype=np.float32)[None, :] / w
    d = np.sqrt(((xx - 0.2) / 1.6) ** 2 + (yy - 0.69) ** 2)
    warm = np.exp(-(d / 0.16) ** 2)[:, :, None]
    sky += warm * np.array([0.22, 0.10, 0.02], np.float32)
    wide = np.exp(-(d / 0.38) ** 2)[:, :, None]
    sky += wide * np.array([0.07, 0.02, -0.02], np.float32)
    # the opposite side of the sky is a touch cooler and deeper
    sky *= (1.0 - 0.07 * paint.smoothstep(0.4, 1.0, xx) * (1 - yy))[:, :, None]
    return sky


def _clouds(sky, rng, u):
    """Thin stratus streaks, lit rose from below, lavender on top."""
    h, w = sky.shape[:2]
    n = paint.fbm(w // 7 + 1, h, rng, cell=int(60 * u), octaves=5)
    n = paint.resize(n, w, h)
    yy = np.arange(h, dtype=np.float32)[:, None] / h
    xx = np.arange(w, dtype=np.float32)[None, :] / w
    band1 = np.exp(-((yy - 0.47) / 0.045) ** 2) * paint.smoothstep(0.1, 0.45, xx)
    band2 = np.exp(-((yy - 0.56) / 0.025) ** 2) * (1 - paint.smoothstep(0.35, 0.7, xx))
    band3 = np.exp(-((yy - 0.36) / 0.03) ** 2) * paint.smoothstep(0.55, 0.95, xx) * 0.7
    dens = (paint.smoothstep(0.05, 0.65, n) * band1 * 0.55
            + paint.smoothstep(0.0, 0.6, n * 0.9 + 0.1) * band2 * 0.5
            + paint.smoothstep(0.1, 0.7, n) * band3 * 0.45)
    dens = paint.gaussian_blur(dens, 1.5 * u)
    # lit underside: where density grows upward (gradient in y)
    under = np.clip(dens - np.roll(dens, int(5 * u), axis=0), 0, 1)
    top_col = np.array(paint.hex_color("#7b6a9f"), np.float32)
    low_col = np.array(paint.hex_color("#f4a6a0"), np.float32)
    mixc = paint.mix(top_col, low_col, np.clip(under * 6.0, 0, 1)[:, :, None])
    a = np.clip(dens, 0, 0.8)[:, :, None]
    return sky * (1 - a) + mixc * a


def _star(arr, x, y, u):
    col = (1.0, 0.96, 0.88)
    paint.glow(arr, x, y, 1.3 * u, col, 1.6)
    paint.glow(arr, x, y, 4.0 * u, col, 0.22, tail=0.05, tail_radius=5 * u)
    paint.glow(arr, x, y, 16 * u, (0.9, 0.85, 1.0), 0.05)
    for asp in (9.0, 1.0 / 9.0):
        paint.glow(arr, x, y, 1.6 * u, col, 0.35, aspect=asp)


def _fir(ctx, x, base, height, width, rng, tiers=None, lean=0.0):
    """Path of a fir silhouette (tiers of drooping branches) on ctx."""
    tiers = tiers or max(4, int(height / width * 3.2))
    top = base - height
    pts_l, pts_r = [], []
    for i in range(tiers + 1):
        t = i / tiers
        y = top + height * 0.92 * t
        hw = width * 0.5 * (0.08 + 0.92 * t ** 0.95)
        jl = rng.uniform(0.85, 1.12)
        jr = rng.uniform(0.85, 1.12)
        yt = y + height * 0.06
        xs = x + lean * (1 - t) * height
        if i == 0:
            continue
        inner = hw * 0.45
        pts_l += [(xs - inner, y - height * 0.015), (xs - hw * jl, yt)]
        pts_r += [(xs + inner, y - height * 0.015), (xs + hw * jr, yt)]
    ctx.move_to(x + lean * height, top)
    for p in pts_r:
        ctx.line_to(*p)
    ctx.line_to(x + width * 0.05, base)
    ctx.line_to(x - width * 0.05, base)
    for p in reversed(pts_l):
        ctx.line_to(*p)
    ctx.close_path()


def _layer(arr, S):
    """A transparent cairo layer the size of ``arr``, drawn on in design
    units (``S`` pixels to the unit)."""
    h, w = arr.shape[:2]
    surf, ctx = paint.cairo_layer(w, h)
    ctx.scale(S, S)
    return surf, ctx


def _tint(arr, S, surf, blur, col, amount):
    """Lay ``col`` over arr at opacity ``amount`` through the silhouette of
    the layer ``surf``, softened by ``blur`` design units; returns the
    (H, W, 1) silhouette mask."""
    m = paint.mask_from_layer(surf, blur * S)[:, :, None]
    arr[:] = arr * (1 - m * amount) + col * m * amount
    return m


def _ridge(ctx, y_of_x, x0, x1, bottom, steps=80):
    ctx.move_to(x0, bottom)
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        ctx.line_to(x, y_of_x(x))
    ctx.line_to(x1, bottom)
    ctx.close_path()


def _landscape(arr, S, rng):
    """Far ridge, middle hills with firs and the cottage."""
    h, w = arr.shape[:2]
    haze = np.array(paint.hex_color("#c996b4"), np.float32)

    # far ridge, nearly dissolved in the glow
    def far_y(x):
        return 500 + 10 * math.sin(x / 90.0 + 1.0) + 6 * math.sin(x / 37.0)
    surf, ctx = _layer(arr, S)
    _ridge(ctx, far_y, -10, DW + 10, DH)
    ctx.fill()
    r2 = np.random.default_rng(SEED + 11)
    x = -5.0
    while x < DW + 10:
        hgt = r2.uniform(10, 24)
        _fir(ctx, x, far_y(x) + 2, hgt, hgt * 0.45, r2)
        ctx.fill()
        x += r2.uniform(4, 16) if r2.random() < 0.7 else r2.uniform(20, 70)
    _tint(arr, S, surf, 0.8, np.array(paint.hex_color("#b58fb6"), np.float32), 0.85)

    # a low bank of mist along the far ridge
    yy = np.arange(h, dtype=np.float32)[:, None] / S
    mist = np.exp(-((yy - 508) / 14.0) ** 2)[:, :, None] * 0.35
    arr[:] = arr * (1 - mist) + haze * mist

    # middle hills: left group of firs and the cottage hill on the right
    def mid_y(x):
        return (528 - 36 * math.exp(-((x - 800) / 160.0) ** 2)
                - 16 * math.exp(-((x - 90) / 120.0) ** 2)
                + 4 * math.sin(x / 53.0))
    hill_col = np.array(paint.hex_color("#d8b3c6"), np.float32)
    surf, ctx = _layer(arr, S)
    _ridge(ctx, mid_y, -10, DW + 10, DH)
    ctx.fill()
    m = paint.mask_from_layer(surf, 0.6 * S)
    # the snowy hill: lit warm on top, lavender in the hollows
    shade = paint.smoothstep(500, 560, yy)
    xx = np.arange(w, dtype=np.float32)[None, :] / S
    col = paint.mix(hill_col, np.array(paint.hex_color("#a994c4"), np.float32),
                    (shade * 0.8 + 0.2 * paint.smoothstep(600, 1024, xx))[:, :, None])
    m3 = m[:, :, None]
    arr[:] = arr * (1 - m3) + col * m3

    # firs on the middle hills
    tree_col = np.array(paint.hex_color("#5a5288"), np.float32)
    surf, ctx = _layer(arr, S)
    r3 = np.random.default_rng(SEED + 12)
    spots = []
    for _ in range(26):
        spots.append(r3.uniform(-10, 250))
    for _ in range(30):
        spots.append(r3.uniform(640, 1034))
    for x in sorted(spots):
        if 760 < x < 845:      # keep the cottage clear
            continue
        hgt = r3.uniform(24, 58) * (1.25 if x < 250 else 1.0)
        base = mid_y(x) + r3.uniform(2, 14)
        _fir(ctx, x, base, hgt, hgt * r3.uniform(0.38, 0.5), r3)
        ctx.fill()
    # fog toward the bottom of the trees and a warm rim from the sky
    m = _tint(arr, S, surf, 0.5, tree_col, 0.92)

    # snow dusting on the tree tiers: the sky-lit upper edges
    dust = np.clip(m - np.roll(m, int(2.5 * S), axis=0), 0, 1)
    arr[:] += dust * np.array([0.30, 0.22, 0.30], np.float32) * 0.9

    # the cottage
    _cottage(arr, S, mid_y)


def _cottage(arr, S, mid_y):
    cx = 800.0
    base = mid_y(cx) + 6
    surf, ctx = _layer(arr, S)
    wall = paint.hex_color("#6a4f6e")
    wall_side = paint.hex_color("#4f3d5e")
    # chimney
    ctx.set_source_rgb(*paint.hex_color("#4a3a58"))
    ctx.rectangle(cx + 10, base - 52, 7, 18)
    ctx.fill()
    ctx.set_source_rgb(*paint.hex_color("#f1dce2"))
    ctx.rectangle(cx + 9, base - 54, 9, 3)
    ctx.fill()
    # front (gable) wall and side wall
    ctx.set_source_rgb(*wall)
    ctx.move_to(cx - 28, base)
    ctx.line_to(cx - 28, base - 20)
    ctx.line_to(cx - 15, base - 35)
    ctx.line_to(cx - 2, base - 20)
    ctx.line_to(cx - 2, base)
    ctx.close_path()
    ctx.fill()
    ctx.set_source_rgb(*wall_side)
    ctx.rectangle(cx - 2, base - 20, 30, 20)
    ctx.fill()
    # snowy roof
    ctx.set_source_rgb(*paint.hex_color("#f3d9de"))
    ctx.move_to(cx - 15, base - 37)
    ctx.line_to(cx + 17, base - 37)
    ctx.line_to(cx + 31, base - 19)
    ctx.line_to(cx - 1, base - 19)
    ctx.close_path()
    ctx.fill()
    ctx.set_source_rgb(*paint.hex_color("#c9b1cf"))
    ctx.move_to(cx - 15, base - 37)
    ctx.line_to(cx - 1, base - 19)
    ctx.line_to(cx - 3, base - 17.5)
    ctx.line_to(cx - 15, base - 33)
    ctx.line_to(cx - 27, base - 17.5)
    ctx.line_to(cx - 30, base - 19)
    ctx.close_path()
    ctx.fill()
    # snow bank against the walls
    ctx.set_source_rgb(*paint.hex_color("#e5c3d0"))
    ctx.move_to(cx - 36, base + 2)
    ctx.curve_to(cx - 20, base - 5, cx + 10, base - 4, cx + 36, base + 1)
    ctx.line_to(cx + 36, base + 6)
    ctx.line_to(cx - 36, base + 6)
    ctx.close_path()
    ctx.fill()
    paint.composite(arr, surf, blur=0.35 * S)

    # lit windows and their glow
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgb(1.0, 0.80, 0.42)
    ctx.rectangle(cx - 19, base - 16, 8, 8)
    ctx.rectangle(cx + 5, base - 15, 7, 7)
    ctx.rectangle(cx + 16, base - 15, 7, 7)
    ctx.fill()
    paint.composite(arr, surf, blur=0.3 * S)
    # mullions
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(0.4, 0.25, 0.3, 0.8)
    ctx.set_line_width(0.9)
    for (x0, y0, s) in ((cx - 19, base - 16, 8), (cx + 5, base - 15, 7), (cx + 16, base - 15, 7)):
        ctx.move_to(x0 + s / 2, y0)
        ctx.line_to(x0 + s / 2, y0 + s)
        ctx.move_to(x0, y0 + s / 2)
        ctx.line_to(x0 + s, y0 + s / 2)
    ctx.stroke()
    paint.composite(arr, surf, blur=0.3 * S)
    warm = (1.0, 0.62, 0.26)
    for (x0, y0) in ((cx - 15, base - 12), (cx + 8.5, base - 11.5), (cx + 19.5, base - 11.5)):
        paint.glow(arr, x0 * S, y0 * S, 6 * S, warm, 0.28)
        paint.glow(arr, x0 * S, y0 * S, 22 * S, warm, 0.07)
    # warm light spilled on the snow in front
    paint.glow(arr, (cx + 2) * S, (base + 5) * S, 24 * S, warm, 0.10, aspect=2.2)

    # a wisp of chimney smoke drifting right
    surf, ctx = _layer(arr, S)
    rng = np.random.default_rng(SEED + 21)
    px, py = cx + 13.5, base - 56
    for i in range(26):
        t = i / 25
        r = 2.5 + 9 * t
        ctx.set_source_rgba(0.93, 0.84, 0.92, 0.16 * (1 - t) ** 1.3)
        ctx.arc(px, py, r, 0, 2 * math.pi)
        ctx.fill()
        px += 0.6 + 3.2 * t * t + 1.2 * math.sin(i * 0.7) + rng.uniform(-0.4, 0.4)
        py -= 3.6 - 2.0 * t + rng.uniform(-0.4, 0.4)
    paint.composite(arr, surf, blur=2.5 * S)


def _valley_firs(arr, S):
    """A stand of firs in the middle distance on the valley floor."""
    h, w = arr.shape[:2]
    rng = np.random.default_rng(SEED + 31)
    surf, ctx = _layer(arr, S)
    trees = [(18, 150), (52, 118), (84, 172), (122, 104), (150, 134), (196, 92),
             (232, 70), (905, 92), (944, 126), (985, 104), (1016, 140)]
    for x, hgt in trees:
        x += rng.uniform(-4, 4)
        base = 566 + rng.uniform(-3, 5)
        _fir(ctx, x, base, hgt, hgt * rng.uniform(0.40, 0.48), rng, tiers=int(hgt / 11))
        ctx.fill()
    m = paint.mask_from_layer(surf, 0.45 * S)
    yy = np.arange(h, dtype=np.float32)[:, None] / S
    col = paint.mix(np.array(paint.hex_color("#3f3a6c"), np.float32),
                    np.array(paint.hex_color("#7c6a9c"), np.float32),
                    (paint.smoothstep(480, 575, yy) * 0.55)[:, :, None])
    m3 = m[:, :, None]
    arr[:] = arr * (1 - m3) + col * m3
    # snow on the upper edge of every tier, lit by the sky
    dust = np.clip(m - np.roll(m, int(3.0 * S), axis=0), 0, 1)
    arr[:] += dust[:, :, None] * np.array([0.42, 0.34, 0.44], np.float32)
    # afterglow rim on the sides facing the sunset
    rim = np.clip(m - np.roll(m, -int(2.0 * S), axis=1), 0, 1)
    arr[:] += rim[:, :, None] * np.array([0.30, 0.16, 0.12], np.float32)
    # a little snow heaped at their feet
    surf, ctx = _layer(arr, S)
    for x, hgt in trees:
        paint.ellipse(ctx, x, 568, hgt * 0.32, 4.5)
        ctx.fill()
    _tint(arr, S, surf, 1.5, np.array(paint.hex_color("#e6c6d4"), np.float32), 0.8)


def _fg_snow(arr, S, rng, valley_items=None):
    """The valley snowfield and the near hill the snowman stands on."""
    h, w = arr.shape[:2]
    yy = np.arange(h, dtype=np.float32)[:, None] / S
    xx = np.arange(w, dtype=np.float32)[None, :] / S
    fine = paint.fbm(w, h, rng, cell=int(5 * S), octaves=2)
    soft = paint.fbm(w, h, rng, cell=int(120 * S), octaves=3)

    # valley floor between the cottage hill and the near hill
    def valley_y(x):
        return 540 + 4 * math.sin(x / 70.0 + 0.5)
    surf, ctx = _layer(arr, S)
    _ridge(ctx, valley_y, -10, DW + 10, DH + 10)
    ctx.fill()
    m = paint.mask_from_layer(surf, 0.5 * S)[:, :, None]
    t = paint.smoothstep(540, 640, yy)
    col = paint.mix(np.array(paint.hex_color("#ecc1c8"), np.float32),
                    np.array(paint.hex_color("#c2a8cf"), np.float32), t[:, :, None])
    col = paint.mix(col, np.array(paint.hex_color("#b7a2d0"), np.float32),
                    (0.45 * paint.smoothstep(300, 1024, xx))[:, :, None])
    col = col * (1 + 0.02 * soft)[:, :, None]
    arr[:] = arr * (1 - m) + col * m
    if valley_items is not None:
        valley_items(arr, S)

    # the near hill: crest rises to a knoll behind the snowman
    def fg_y(x):
        return (628 - 52 * math.exp(-((x - 360) / 300.0) ** 2)
                + 18 * math.exp(-((x - 960) / 120.0) ** 2)
                + 2.5 * math.sin(x / 33.0) + 1.5 * math.sin(x / 13.0 + 1))
    surf, ctx = _layer(arr, S)
    _ridge(ctx, fg_y, -10, DW + 10, DH + 10, steps=200)
    ctx.fill()
    mh = paint.mask_from_layer(surf, 0.45 * S)
    # crest height per column, to shade by depth below the crest
    crest = np.array([fg_y(x / S) for x in range(w)], np.float32)[None, :]
    below = yy - crest
    lit = np.array(paint.hex_color("#fde8e2"), np.float32)
    mid = np.array(paint.hex_color("#dcc6dc"), np.float32)
    deep = np.array(paint.hex_color("#a597cb"), np.float32)
    t = paint.smoothstep(0, 150, below)
    col = paint.mix(lit, mid, t[:, :, None])
    col = paint.mix(col, deep, (paint.smoothstep(40, 200, below) * 0.55)[:, :, None])
    # the slope turns away from the afterglow toward the right
    col = paint.mix(col, deep, (0.35 * paint.smoothstep(380, 1024, xx))[:, :, None])
    col = paint.mix(col, np.array(paint.hex_color("#ffd9c4"), np.float32),
                    (0.35 * (1 - paint.smoothstep(0, 420, xx)) * (1 - t))[:, :, None])
    col = col * (1 + 0.03 * soft + 0.016 * fine)[:, :, None]
    m3 = mh[:, :, None]
    arr[:] = arr * (1 - m3) + col * m3
    # a soft shadow in the valley just behind the crest on the right
    beyond = np.clip((crest - yy) / 18.0, 0, 1) * (1 - np.clip((crest - yy) / 60.0, 0, 1))
    beyond = beyond * paint.smoothstep(430, 800, xx) * (yy > 540)
    arr[:] = arr * (1 - 0.12 * beyond[:, :, None]) + 0.12 * beyond[:, :, None] * deep
    # warm rim along the crest
    rim = np.clip(mh - paint.gaussian_blur(np.roll(mh, int(3 * S), axis=0), 1.5 * S), 0, 1)
    rim *= (1 - 0.7 * paint.smoothstep(300, 900, xx))
    arr[:] += rim[:, :, None] * np.array([0.16, 0.10, 0.07], np.float32)
    return fg_y


def _drift_shadows(arr, S):
    """A few soft drift edges running across the foreground."""
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(1, 1, 1, 1)
    # long drift on the right
    ctx.move_to(560, 700)
    ctx.curve_to(700, 660, 860, 650, 1040, 690)
    ctx.line_to(1040, 720)
    ctx.curve_to(860, 685, 700, 700, 560, 712)
    ctx.close_path()
    ctx.fill()
    # near drift lower left
    ctx.move_to(-20, 705)
    ctx.curve_to(80, 690, 180, 700, 260, 730)
    ctx.curve_to(180, 722, 80, 718, -20, 730)
    ctx.close_path()
    ctx.fill()
    _tint(arr, S, surf, 6, SNOW_DEEP, 0.35)
    # highlighted lips just above the shadows
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(3)
    ctx.move_to(560, 698)
    ctx.curve_to(700, 658, 860, 648, 1040, 688)
    ctx.move_to(-20, 703)
    ctx.curve_to(80, 688, 180, 698, 260, 728)
    ctx.stroke()
    m = paint.mask_from_layer(surf, 2.0 * S)[:, :, None]
    arr[:] += m * np.array([0.10, 0.07, 0.06], np.float32)


def _footprints(arr, S, rng):
    """A trail of footprints wandering in from the lower right."""
    h, w = arr.shape[:2]
    surf, ctx = _layer(arr, S)
    hi, _ = paint.cairo_layer(w, h)
    hctx = cairo.Context(hi)
    hctx.scale(S, S)
    pts = []
    for i in range(11):
        t = i / 10
        x = 1000 - 420 * t + 30 * math.sin(t * 3.2)
        y = 762 - 78 * t
        pts.append((x, y, 1.0 - 0.55 * t))
    for i, (x, y, s) in enumerate(pts):
        side = 1 if i % 2 else -1
        dx = side * 9 * s
        for cctx, off, a in ((ctx, 0.0, 0.85), (hctx, -2.5 * s, 0.6)):
            paint.ellipse(cctx, x + dx, y + off, 9.0 * s, 4.2 * s, angle=-0.25)
            cctx.set_source_rgba(1, 1, 1, a)
            cctx.fill()
    m = _tint(arr, S, surf, 1.0, SNOW_DEEP, 0.5)
    mh = paint.mask_from_layer(hi, 1.0 * S)[:, :, None]
    mh = np.clip(mh - m, 0, 1)
    arr[:] += mh * np.array([0.07, 0.05, 0.05], np.float32)


def _ball(arr, cx, cy, r, rng, under=None, wobble=0.012):
    """Shade one snowball in place (pixel units).

    ``under`` optional (cx, cy, r) of the ball resting on top of this one, for
    the soft contact shadow it casts."""
    h, w = arr.shape[:2]
    x0, x1 = max(0, int(cx - r * 1.1)), min(w, int(cx + r * 1.1) + 2)
    y0, y1 = max(0, int(cy - r * 1.1)), min(h, int(cy + r * 1.1) + 2)
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] - cy
    xx = np.arange(x0, x1, dtype=np.float32)[None, :] - cx
    d = np.sqrt(xx * xx + yy * yy)
    th = np.arctan2(yy, xx)
    ph = rng.uniform(0, 2 * math.pi, 3)
    rr = r * (1 + wobble * np.sin(3 * th + ph[0]) + wobble * 0.6 * np.sin(5 * th + ph[1])
              + wobble * 0.3 * np.sin(9 * th + ph[2]))
    cover = np.clip(rr - d + 0.5, 0, 1)
    q = np.clip(d / rr, 0, 0.9999)
    nx = xx / rr
    ny = yy / rr
    nz = np.sqrt(np.clip(1 - q * q, 0, 1))
    # sky dome (lavender-blue, from above)
    sky = np.array(paint.hex_color("#c4bdf0"), np.float32)
    amb = (0.55 + 0.45 * np.clip(-ny * 0.9 + nz * 0.4, -1, 1))[:, :, None] * sky
    # warm afterglow from low on the left, a little behind
    L = np.array([-0.82, -0.12, 0.42], np.float32)
    L /= np.linalg.norm(L)
    ndl = np.clip(nx * L[0] + ny * L[1] + nz * L[2], 0, 1)
    warm = (ndl ** 1.3)[:, :, None] * np.array(paint.hex_color("#ffbf9c"), np.float32) * 0.78
    # rim of the afterglow wrapping round the left edge
    rim = (np.clip(-nx, 0, 1) * (1 - nz) ** 2.2)[:, :, None] * np.array([1.0, 0.72, 0.55], np.float32) * 0.45
    # bounce from the snow below (pinkish lavender)
    bounce = (np.clip(ny, 0, 1) ** 1.5)[:, :, None] * np.array(paint.hex_color("#c7a9c9"), np.float32) * 0.22
    col = amb * 0.95 + warm + rim + bounce
    # shadow side deepens toward lavender
    core = np.clip(nx * 0.8 + ny * 0.35 - 0.1, 0, 1)[:, :, None]
    col = paint.mix(col, np.array(paint.hex_color("#8a7fc0"), np.float32), core * 0.35)
    # packed-snow texture
    tex = paint.fbm(x1 - x0, y1 - y0, rng, cell=max(4, int(r / 5)), octaves=3)
    tex2 = paint.fbm(x1 - x0, y1 - y0, rng, cell=max(2, int(r / 25)), octaves=2)
    col *= (1 + 0.035 * tex + 0.02 * tex2)[:, :, None]
    if under is not None:
        ux, uy, ur = under
        du = np.sqrt((xx + cx - ux) ** 2 + (yy + cy - uy) ** 2) - ur
        occl = np.exp(-np.clip(du, 0, None) / (0.10 * ur))
        occl *= np.clip((uy - (yy + cy)) / ur + 1.2, 0, 1)
        col *= (1 - 0.42 * occl)[:, :, None]
        col = paint.mix(col, np.array(paint.hex_color("#7066a8"), np.float32), (0.25 * occl)[:, :, None])
    c3 = cover[:, :, None]
    arr[y0:y1, x0:x1] = arr[y0:y1, x0:x1] * (1 - c3) + col * c3


def _twig(ctx, pts, w0, w1, col, hi=None):
    """Stroke a tapering twig through pts (design units)."""
    n = len(pts)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for i in range(n - 1):
        t = i / max(1, n - 2)
        ctx.set_line_width(w0 + (w1 - w0) * t)
        ctx.set_source_rgb(*col)
        ctx.move_to(*pts[i])
        ctx.line_to(*pts[i + 1])
        ctx.stroke()
    if hi is not None:
        for i in range(n - 1):
            t = i / max(1, n - 2)
            wd = (w0 + (w1 - w0) * t)
            ctx.set_line_width(wd * 0.35)
            ctx.set_source_rgba(hi[0], hi[1], hi[2], 0.7)
            ctx.move_to(pts[i][0], pts[i][1] - wd * 0.28)
            ctx.line_to(pts[i + 1][0], pts[i + 1][1] - wd * 0.28)
            ctx.stroke()


def _bent(p0, p1, n, bend, rng, jitter=0.8):
    """Points along a slightly crooked line from p0 to p1."""
    (x0, y0), (x1, y1) = p0, p1
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    px, py = -dy / ln, dx / ln
    out = []
    for i in range(n + 1):
        t = i / n
        off = bend * math.sin(math.pi * t) + (rng.uniform(-jitter, jitter) if 0 < i < n else 0)
        out.append((x0 + dx * t + px * off, y0 + dy * t + py * off))
    return out


def _arms(arr, S, cx, mid_cy, rng):
    surf, ctx = _layer(arr, S)
    bark = paint.hex_color("#4b2f26")
    hi = paint.hex_color("#b07a5e")
    # left arm (viewer's left) raised in a wave
    a = _bent((cx - 58, mid_cy - 12), (cx - 178, mid_cy - 112), 8, -6, rng)
    _twig(ctx, a, 8.5, 3.6, bark, hi)
    _twig(ctx, _bent(a[5], (a[5][0] - 44, a[5][1] + 4), 4, 2, rng, 0.4), 3.8, 1.8, bark, hi)
    _twig(ctx, _bent(a[-1], (a[-1][0] - 22, a[-1][1] - 20), 3, 1, rng, 0.3), 2.8, 1.4, bark, hi)
    _twig(ctx, _bent(a[-1], (a[-1][0] + 4, a[-1][1] - 28), 3, -1, rng, 0.3), 2.6, 1.3, bark, hi)
    _twig(ctx, _bent(a[-1], (a[-1][0] - 30, a[-1][1] - 3), 3, 1, rng, 0.3), 2.4, 1.2, bark, hi)
    # right arm, relaxed, slightly downward then up
    b = _bent((cx + 60, mid_cy + 2), (cx + 185, mid_cy - 20), 8, 10, rng)
    _twig(ctx, b, 8.5, 3.4, bark, hi)
    _twig(ctx, _bent(b[4], (b[4][0] + 26, b[4][1] - 34), 4, -2, rng, 0.4), 3.6, 1.6, bark, hi)
    _twig(ctx, _bent(b[-1], (b[-1][0] + 24, b[-1][1] - 14), 3, 1, rng, 0.3), 2.6, 1.3, bark, hi)
    _twig(ctx, _bent(b[-1], (b[-1][0] + 26, b[-1][1] + 8), 3, -1, rng, 0.3), 2.4, 1.2, bark, hi)
    # a pinch of snow resting on the twigs
    ctx.set_source_rgba(0.98, 0.92, 0.93, 0.9)
    for p in (a[3], a[6], b[3], b[6]):
        paint.ellipse(ctx, p[0], p[1] - 3.2, 4.2, 1.8)
        ctx.fill()
    paint.composite(arr, surf, blur=0.3 * S)


def _face(arr, S, hx, hy, hr, rng):
    # rosy cheeks
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(1.0, 0.55, 0.62, 0.4)
    for sx in (-1, 1):
        paint.ellipse(ctx, hx + sx * 33, hy + 12, 9, 6)
        ctx.fill()
    paint.composite(arr, surf, blur=3.0 * S)
    # soft shadow of the carrot on the cheek
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(0.35, 0.28, 0.55, 0.35)
    ctx.move_to(hx + 4, hy + 10)
    ctx.line_to(hx + 56, hy + 24)
    ctx.line_to(hx + 4, hy + 22)
    ctx.close_path()
    ctx.fill()
    paint.composite(arr, surf, blur=3.5 * S)

    surf, ctx = _layer(arr, S)
    coal = paint.hex_color("#1b1820")
    # eyes: oval coals with a glint
    for sx in (-1, 1):
        ex, ey = hx + sx * 21, hy - 10
        g = cairo.RadialGradient(ex - 2, ey - 3, 0.5, ex, ey, 8)
        g.add_color_stop_rgb(0, 0.30, 0.27, 0.34)
        g.add_color_stop_rgb(1, *coal)
        ctx.set_source(g)
        paint.ellipse(ctx, ex, ey, 7.2, 8.4, angle=sx * 0.12)
        ctx.fill()
        ctx.set_source_rgba(1, 0.97, 0.95, 0.95)
        ctx.arc(ex - 2.3, ey - 3.2, 1.9, 0, 2 * math.pi)
        ctx.fill()
        ctx.set_source_rgba(1, 0.97, 0.95, 0.5)
        ctx.arc(ex + 2.4, ey + 2.8, 0.9, 0, 2 * math.pi)
        ctx.fill()
    # smile: a curve of coal pebbles
    n = 7
    for i in range(n):
        t = (i / (n - 1)) * 2 - 1
        px = hx + t * 27
        py = hy + 26 + 9 * (1 - t * t) - 2 * t
        rad = 3.2 + 0.9 * (1 - abs(t)) + rng.uniform(-0.3, 0.3)
        g = cairo.RadialGradient(px - 1, py - 1, 0.2, px, py, rad)
        g.add_color_stop_rgb(0, 0.33, 0.30, 0.36)
        g.add_color_stop_rgb(1, *coal)
        ctx.set_source(g)
        tilt = rng.uniform(0, 3)
        paint.ellipse(ctx, px, py, rad, rad * rng.uniform(0.78, 0.95), angle=tilt)
        ctx.fill()
    # carrot nose, pointing a little to the right and down
    bx, by = hx + 1, hy + 8
    tx, ty = hx + 58, hy + 16
    ang = math.atan2(ty - by, tx - bx)
    ln = math.hypot(tx - bx, ty - by)
    ctx.save()
    ctx.translate(bx, by)
    ctx.rotate(ang)
    ctx.move_to(0, -8.5)
    ctx.curve_to(ln * 0.4, -6.5, ln * 0.8, -2.2, ln, 0)
    ctx.curve_to(ln * 0.8, 2.4, ln * 0.4, 6.8, 0, 8.5)
    ctx.curve_to(-3, 4, -3, -4, 0, -8.5)
    ctx.close_path()
    g = cairo.LinearGradient(0, -8.5, 0, 8.5)
    g.add_color_stop_rgb(0.0, 1.0, 0.70, 0.36)
    g.add_color_stop_rgb(0.35, 0.96, 0.52, 0.16)
    g.add_color_stop_rgb(1.0, 0.70, 0.28, 0.10)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    ctx.set_source_rgba(0.55, 0.22, 0.08, 0.55)
    ctx.set_line_width(1.1)
    for k, f in enumerate((0.16, 0.3, 0.45, 0.58, 0.72, 0.84)):
        x = ln * f
        half = 8.5 * (1 - f) + 1
        ctx.move_to(x - 1, -half)
        ctx.curve_to(x + 1.5, -half * 0.3, x + 1.5, half * 0.3, x - 0.5 + (k % 2), half * (0.4 + 0.2 * (k % 2)))
        ctx.stroke()
    ctx.restore()
    ctx.restore()
    paint.composite(arr, surf, blur=0.3 * S)


def _scarf(arr, S, cx, ny, rng):
    """Knitted scarf wound round the neck with one tail hanging down."""
    red = paint.hex_color("#d3393f")
    red_dark = paint.hex_color("#8f1f32")
    cream = paint.hex_color("#f6e6d2")

    def stripes(ctx, x0, y0, x1, y1, along_x):
        ctx.set_source_rgba(*cream, 0.95)
        if along_x:
            for k in range(-6, 8):
                xs = cx + k * 20
                ctx.rectangle(xs, y0, 6.5, y1 - y0)
        else:
            for k in range(0, 12):
                ys = y0 + 16 + k * 21
                ctx.rectangle(x0, ys, x1 - x0, 6.5)
        ctx.fill()

    def shade_band(ctx, x0, x1, y0, y1):
        g = cairo.LinearGradient(x0, 0, x1, 0)
        g.add_color_stop_rgba(0.0, 1.0, 0.80, 0.62, 0.28)
        g.add_color_stop_rgba(0.25, 1.0, 0.8, 0.7, 0.0)
        g.add_color_stop_rgba(0.7, 0.25, 0.08, 0.25, 0.15)
        g.add_color_stop_rgba(1.0, 0.18, 0.05, 0.20, 0.55)
        ctx.set_source(g)
        ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
        ctx.fill()

    surf, ctx = _layer(arr, S)
    # hanging tail (behind the wrap), on the viewer's left
    ctx.save()
    ctx.move_to(cx - 50, ny + 14)
    ctx.curve_to(cx - 52, ny + 50, cx - 62, ny + 90, cx - 60, ny + 128)
    ctx.line_to(cx - 29, ny + 133)
    ctx.curve_to(cx - 30, ny + 96, cx - 22, ny + 55, cx - 20, ny + 16)
    ctx.close_path()
    ctx.set_source_rgb(*red)
    ctx.fill_preserve()
    ctx.clip()
    # stripes following the tail
    ctx.set_source_rgba(*cream, 0.95)
    for k in range(5):
        yk = ny + 40 + k * 21
        ctx.move_to(cx - 70, yk)
        ctx.line_to(cx - 10, yk + 4)
        ctx.line_to(cx - 10, yk + 10.5)
        ctx.line_to(cx - 70, yk + 6.5)
        ctx.close_path()
        ctx.fill()
    # knit ribs
    ctx.set_source_rgba(0.3, 0.05, 0.1, 0.18)
    ctx.set_line_width(0.9)
    for k in range(8):
        xk = cx - 58 + k * 4.5
        ctx.move_to(xk, ny + 10)
        ctx.curve_to(xk - 2, ny + 60, xk - 6, ny + 100, xk - 4 + k * 0.3, ny + 140)
        ctx.stroke()
    g = cairo.LinearGradient(cx - 62, 0, cx - 22, 0)
    g.add_color_stop_rgba(0.0, 1.0, 0.78, 0.6, 0.3)
    g.add_color_stop_rgba(0.4, 1.0, 0.8, 0.7, 0.0)
    g.add_color_stop_rgba(1.0, 0.2, 0.05, 0.2, 0.45)
    ctx.set_source(g)
    ctx.paint()
    g = cairo.LinearGradient(0, ny + 10, 0, ny + 40)
    g.add_color_stop_rgba(0.0, 0.2, 0.05, 0.15, 0.55)
    g.add_color_stop_rgba(1.0, 0.2, 0.05, 0.15, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # fringe
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for k in range(8):
        t = k / 7
        x = cx - 59 + 29 * t
        y = ny + 128 + 5 * t
        ctx.set_line_width(2.6)
        ctx.set_source_rgb(*(red if k % 2 == 0 else red_dark))
        ctx.move_to(x, y)
        ctx.line_to(x - 1.5 + rng.uniform(-1, 1), y + 11 + rng.uniform(-2, 2))
        ctx.stroke()

    # the wrap around the neck
    ctx.save()
    ctx.move_to(cx - 64, ny - 12)
    ctx.curve_to(cx - 30, ny + 2, cx + 30, ny + 2, cx + 64, ny - 12)
    ctx.curve_to(cx + 72, ny + 2, cx + 70, ny + 16, cx + 62, ny + 22)
    ctx.curve_to(cx + 30, ny + 38, cx - 30, ny + 38, cx - 62, ny + 22)
    ctx.curve_to(cx - 72, ny + 14, cx - 72, ny - 2, cx - 64, ny - 12)
    ctx.close_path()
    ctx.set_source_rgb(*red)
    ctx.fill_preserve()
    ctx.clip()
    ctx.set_source_rgba(*cream, 0.95)
    for k in range(-6, 7):
        x = cx + k * 21 + 4
        ctx.move_to(x, ny - 20)
        ctx.curve_to(x + 2, ny, x + 1, ny + 20, x - 1 - k * 0.6, ny + 44)
        ctx.line_to(x + 5.5 - k * 0.6, ny + 44)
        ctx.curve_to(x + 7.5, ny + 20, x + 8.5, ny, x + 6.5, ny - 20)
        ctx.close_path()
        ctx.fill()
    # knit rows
    ctx.set_source_rgba(0.3, 0.05, 0.1, 0.16)
    ctx.set_line_width(0.9)
    for k in range(7):
        yk = ny - 8 + k * 5.5
        ctx.move_to(cx - 75, yk - 6)
        ctx.curve_to(cx - 30, yk + 8, cx + 30, yk + 8, cx + 75, yk - 6)
        ctx.stroke()
    shade_band(ctx, cx - 72, cx + 72, ny - 25, ny + 45)
    # fold shadow under the upper edge
    g = cairo.LinearGradient(0, ny - 8, 0, ny + 36)
    g.add_color_stop_rgba(0.0, 1.0, 0.85, 0.75, 0.18)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1.0, 0.15, 0.03, 0.12, 0.4)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # the knot where the tail comes out
    paint.ellipse(ctx, cx - 36, ny + 22, 17, 13, angle=0.25)
    g = cairo.RadialGradient(cx - 42, ny + 16, 2, cx - 36, ny + 22, 18)
    g.add_color_stop_rgb(0.0, 0.95, 0.34, 0.34)
    g.add_color_stop_rgb(1.0, *red_dark)
    ctx.set_source(g)
    ctx.fill()
    ctx.set_source_rgba(0.35, 0.05, 0.12, 0.5)
    ctx.set_line_width(1.4)
    ctx.arc(cx - 37, ny + 20, 9, 0.6, 2.4)
    ctx.stroke()
    ctx.arc(cx - 33, ny + 24, 11, -1.9, -0.7)
    ctx.stroke()
    paint.composite(arr, surf, blur=0.35 * S)


def _hat(arr, S, hx, top, rng):
    """A slightly tipped top hat with a red band and a holly sprig."""
    surf, ctx = _layer(arr, S)
    ctx.translate(hx, top)
    ctx.rotate(-0.12)
    felt = paint.hex_color("#2a2331")
    cw0, cw1, ch = 74, 82, 92

    def fill_band():
        """Fill the current path with the red band's satin shading."""
        g = cairo.LinearGradient(-cw0 / 2, 0, cw0 / 2, 0)
        g.add_color_stop_rgb(0.0, 0.96, 0.45, 0.40)
        g.add_color_stop_rgb(0.3, 0.80, 0.18, 0.24)
        g.add_color_stop_rgb(1.0, 0.38, 0.07, 0.16)
        ctx.set_source(g)
        ctx.fill()

    # shadow the brim throws on the head
    # (drawn by the caller on the ball before the hat) -- crown first
    ctx.move_to(-cw0 / 2, 0)
    ctx.line_to(-cw1 / 2, -ch)
    ctx.curve_to(-cw1 / 4, -ch - 7, cw1 / 4, -ch - 7, cw1 / 2, -ch)
    ctx.line_to(cw0 / 2, 0)
    ctx.close_path()
    g = cairo.LinearGradient(-cw1 / 2, 0, cw1 / 2, 0)
    g.add_color_stop_rgb(0.0, 0.50, 0.32, 0.36)
    g.add_color_stop_rgb(0.12, 0.25, 0.19, 0.27)
    g.add_color_stop_rgb(0.45, *felt)
    g.add_color_stop_rgb(1.0, 0.10, 0.08, 0.15)
    ctx.set_source(g)
    ctx.fill()
    # top of the crown (ellipse), with a cap of snow
    paint.ellipse(ctx, 0, -ch - 3.5, cw1 / 2, 8)
    ctx.set_source_rgb(0.20, 0.16, 0.24)
    ctx.fill()
    paint.ellipse(ctx, -2, -ch - 6, cw1 / 2 - 4, 6.5)
    g = cairo.LinearGradient(-cw1 / 2, 0, cw1 / 2, 0)
    g.add_color_stop_rgb(0.0, 1.0, 0.90, 0.86)
    g.add_color_stop_rgb(1.0, 0.74, 0.70, 0.88)
    ctx.set_source(g)
    ctx.fill()
    # band
    ctx.move_to(-cw0 / 2 - 0.4, -2)
    ctx.line_to(-cw0 / 2 - 2.6, -24)
    ctx.curve_to(-10, -20, 10, -20, cw0 / 2 + 2.6, -24)
    ctx.line_to(cw0 / 2 + 0.4, -2)
    ctx.curve_to(10, 2, -10, 2, -cw0 / 2 - 0.4, -2)
    ctx.close_path()
    fill_band()
    # brim
    paint.ellipse(ctx, 0, 0, 64, 13)
    g = cairo.LinearGradient(-64, 0, 64, 0)
    g.add_color_stop_rgb(0.0, 0.42, 0.28, 0.34)
    g.add_color_stop_rgb(0.3, 0.20, 0.16, 0.24)
    g.add_color_stop_rgb(1.0, 0.09, 0.07, 0.13)
    ctx.set_source(g)
    ctx.fill()
    # crown base drawn over the back half of the brim
    ctx.move_to(-cw0 / 2 - 0.4, -3)
    ctx.curve_to(-10, 1, 10, 1, cw0 / 2 + 0.4, -3)
    ctx.line_to(cw0 / 2 + 0.4, -12)
    ctx.line_to(-cw0 / 2 - 0.4, -12)
    ctx.close_path()
    fill_band()
    # snow lying on the brim
    ctx.move_to(-61, -2)
    ctx.curve_to(-55, -7, -46, -7, -39, -5)
    ctx.curve_to(-44, -3, -54, -1, -61, -2)
    ctx.close_path()
    ctx.move_to(40, -6)
    ctx.curve_to(47, -7, 55, -5, 60, -2)
    ctx.curve_to(54, -2.5, 46, -3.5, 40, -6)
    ctx.close_path()
    ctx.set_source_rgba(0.97, 0.90, 0.90, 0.9)
    ctx.fill()
    # holly sprig on the band
    for (ang, sx) in ((-0.5, -1), (0.35, 1)):
        ctx.save()
        ctx.translate(-18, -14)
        ctx.rotate(ang + (math.pi if sx < 0 else 0))
        ctx.move_to(0, 0)
        pts = [(5, -5), (10, -2.5), (14, -6.5), (19, -2), (24, -4), (27, 0),
               (24, 4), (19, 2), (14, 6.5), (10, 2.5), (5, 5)]
        for p in pts:
            ctx.line_to(*p)
        ctx.close_path()
        g = cairo.LinearGradient(0, -6, 0, 6)
        g.add_color_stop_rgb(0, 0.22, 0.48, 0.33)
        g.add_color_stop_rgb(1, 0.07, 0.24, 0.18)
        ctx.set_source(g)
        ctx.fill()
        ctx.set_source_rgba(0.5, 0.75, 0.55, 0.6)
        ctx.set_line_width(0.8)
        ctx.move_to(2, 0)
        ctx.line_to(24, 0)
        ctx.stroke()
        ctx.restore()
    for (bx, by) in ((-19, -17), (-13, -11), (-23, -10)):
        g = cairo.RadialGradient(bx - 1.2, by - 1.2, 0.3, bx, by, 4.2)
        g.add_color_stop_rgb(0, 1.0, 0.55, 0.5)
        g.add_color_stop_rgb(0.5, 0.85, 0.10, 0.16)
        g.add_color_stop_rgb(1, 0.45, 0.03, 0.10)
        ctx.set_source(g)
        ctx.arc(bx, by, 4.2, 0, 2 * math.pi)
        ctx.fill()
    paint.composite(arr, surf, blur=0.3 * S)


def _buttons(arr, S, cx, mid_cy, mid_r):
    surf, ctx = _layer(arr, S)
    for i, dy in enumerate((-8, 26, 58)):
        y = mid_cy + dy
        x = cx + 10 - dy * 0.05
        # foreshortened toward the bottom of the sphere
        sq = math.sqrt(max(0.2, 1 - (dy / mid_r) ** 2))
        g = cairo.RadialGradient(x - 1.5, y - 2, 0.4, x, y, 7)
        g.add_color_stop_rgb(0, 0.34, 0.31, 0.38)
        g.add_color_stop_rgb(1, 0.10, 0.09, 0.12)
        ctx.set_source(g)
        paint.ellipse(ctx, x, y, 6.2, 6.2 * sq)
        ctx.fill()
        ctx.set_source_rgba(1, 0.95, 0.95, 0.6)
        ctx.arc(x - 2, y - 2 * sq, 1.2, 0, 2 * math.pi)
        ctx.fill()
    paint.composite(arr, surf, blur=0.3 * S)


def _snowman(arr, S, rng):
    cx = 420.0
    oy = -44.0
    bot = (cx, 642.0 + oy, 104.0)
    mid = (cx + 3, 486.0 + oy, 77.0)
    head = (cx - 1, 372.0 + oy, 57.0)

    def shadow(x, y, rx, ry, blur, col, amount, angle=0.0):
        """A soft elliptic shadow on the snow."""
        surf, ctx = _layer(arr, S)
        ctx.set_source_rgba(1, 1, 1, 1)
        paint.ellipse(ctx, x, y, rx, ry, angle=angle)
        ctx.fill()
        _tint(arr, S, surf, blur, col, amount)

    # cast shadow and contact shadow on the snow (lavender)
    h, w = arr.shape[:2]
    crease = np.array(paint.hex_color("#6a5f9e"), np.float32)
    shadow(cx + 150, 716 + oy, 200, 24, 7, SNOW_DEEP, 0.6, angle=0.09)
    shadow(cx + 12, 736 + oy, 112, 16, 5, crease, 0.5)

    _ball(arr, bot[0] * S, bot[1] * S, bot[2] * S, rng, under=(mid[0] * S, mid[1] * S, mid[2] * S))
    _arms(arr, S, mid[0], mid[1], rng)
    _ball(arr, mid[0] * S, mid[1] * S, mid[2] * S, rng, under=(head[0] * S, head[1] * S, head[2] * S))
    _buttons(arr, S, mid[0], mid[1], mid[2])
    _ball(arr, head[0] * S, head[1] * S, head[2] * S, rng, wobble=0.008)

    # shadow of the hat brim across the top of the head
    surf, ctx = _layer(arr, S)
    ctx.set_source_rgba(0.35, 0.28, 0.6, 0.55)
    paint.ellipse(ctx, head[0] + 4, head[1] - 40, 58, 14, angle=-0.12)
    ctx.fill()
    _, ca = paint.layer_rgba(surf)
    ca = paint.gaussian_blur(ca, 5 * S)
    # only where the head is
    hh = paint.distance_field(w, h, head[0] * S, head[1] * S)[:, :, None] < head[2] * S
    ca = ca * hh
    arr[:] = arr * (1 - ca * 0.5) + np.array(paint.hex_color("#6c62a6"), np.float32) * ca * 0.5

    _face(arr, S, head[0], head[1], head[2], rng)
    _scarf(arr, S, head[0] + 1, head[1] + head[2] - 2, rng)
    _hat(arr, S, head[0] + 3, head[1] - head[2] + 14, rng)

    # contact crease where the bottom ball sinks into the snow
    shadow(cx + 6, bot[1] + bot[2] - 14, bot[2] * 0.92, 12, 5, crease, 0.45)

    # a little heap of snow round the base so he sits in the snow; its top
    # edge is crisp against the ball and it melts downward into the ground
    top_y = bot[1] + bot[2] - 16
    surf, ctx = _layer(arr, S)
    ctx.move_to(cx - 190, top_y + 40)
    ctx.curve_to(cx - 140, top_y + 18, cx - 110, top_y + 4, cx - 70, top_y + 2)
    ctx.curve_to(cx - 40, top_y + 0, cx - 20, top_y + 6, cx + 5, top_y + 4)
    ctx.curve_to(cx + 40, top_y + 1, cx + 80, top_y - 2, cx + 110, top_y + 6)
    ctx.curve_to(cx + 150, top_y + 14, cx + 190, top_y + 28, cx + 240, top_y + 44)
    ctx.line_to(cx + 240, top_y + 90)
    ctx.line_to(cx - 190, top_y + 90)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    m = paint.mask_from_layer(surf, 1.2 * S)
    yy = np.arange(h, dtype=np.float32)[:, None] / S
    xx = np.arange(w, dtype=np.float32)[None, :] / S
    fade = 1 - paint.smoothstep(top_y + 10, top_y + 46, yy)
    side = paint.smoothstep(cx - 190, cx - 120, xx) * (1 - paint.smoothstep(cx + 140, cx + 240, xx))
    m = m * np.clip(fade * side, 0, 1)
    t = paint.smoothstep(cx - 150, cx + 180, xx)
    col = paint.mix(np.array(paint.hex_color("#f6e2e0"), np.float32),
                    np.array(paint.hex_color("#b2a3d3"), np.float32), t[:, :, None])
    # slightly brighter lip right at the top edge
    lip = 1 - paint.smoothstep(top_y, top_y + 9, yy)
    col = col + (lip * (1 - t) * 0.06)[:, :, None]
    m3 = m[:, :, None]
    arr[:] = arr * (1 - m3) + col * m3


def _glints(arr, S, rng, fg_y):
    """Tiny ice glints on the snow."""
    for _ in range(90):
        x = rng.uniform(0, DW)
        y = rng.uniform(fg_y(x) + 8, DH)
        if 280 < x < 620 and y > 280:
            if rng.random() < 0.7:
                continue
        near = (y - 560) / 210.0
        b = rng.uniform(0.1, 0.4) * (0.5 + near)
        col = (1.0, 0.9, 0.85) if x < 500 else (0.88, 0.9, 1.0)
        paint.glow(arr, x * S, y * S, (0.45 + 0.5 * near) * S, col, b)
        if rng.random() < 0.06:
            paint.glow(arr, x * S, y * S, 2.4 * S, col, b * 0.15)


def render(width: int, height: int):
    rng = np.random.default_rng(SEED + 1)
    CW = 2048
    CH = 1536
    S = CW / DW
    arr = _sky(CW, CH, rng)
    arr = _clouds(arr, rng, S)
    # faint early stars high in the darker sky
    yy = np.arange(CH, dtype=np.float32)[:, None] / CH
    fade = np.repeat(1 - paint.smoothstep(0.05, 0.34, yy), CW, axis=1)
    paint.stars(arr, np.random.default_rng(SEED + 2), 70, region=(0, 0, CW, CH * 0.36),
                size=(0.5 * S, 0.9 * S), brightness=(0.05, 0.35), twinkle=0.0, mask=fade)
    _star(arr, 742 * S, 118 * S, S)

    _landscape(arr, S, rng)
    fg_y = _fg_snow(arr, S, rng, _valley_firs)
    _drift_shadows(arr, S)
    _footprints(arr, S, rng)
    _glints(arr, S, np.random.default_rng(SEED + 3), fg_y)
    _snowman(arr, S, np.random.default_rng(SEED + 4))

    arr = paint.bloom(arr, threshold=0.9, sigmas=(3, 12, 40), strength=0.25)
    paint.vignette(arr, strength=0.22, radius=0.85, softness=0.55)
    out = paint.supersampled_to(arr, width, height)
    return paint.finish(out, np.random.default_rng(SEED + 9),
                        grain=0.014, grain_size=0.7, knee=0.82)
