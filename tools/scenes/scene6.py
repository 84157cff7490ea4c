"""Picture 6: a moonlit forest with falling snow.

A big soft moon with a wide halo hangs over ranks of fir trees that recede
into silver-teal mist, each rank paler and bluer than the one in front.
Moonlight silvers the snow on the branches and on the clearing in front,
the trees cast long blue shadows toward the viewer, and snow falls at
several depths, from fine distant specks to large soft flakes near the lens.

Composed on a 4:3 canvas, then Lanczos-resampled to the requested size with
grain added last.
"""

import math

import cairo
import numpy as np

from . import paint

SEED = 6000
CW, CH = 2016, 1512
MOON = (1190.0, 392.0, 126.0)          # x, y, radius on the canvas
HORIZON = 900.0

SKY_STOPS = [
    (0.00, paint.hex_color("#07111b")),
    (0.18, paint.hex_color("#0e2130")),
    (0.36, paint.hex_color("#1c3a49")),
    (0.50, paint.hex_color("#345965")),
    (0.58, paint.hex_color("#5d8389")),
    (0.62, paint.hex_color("#86a7a9")),
    (1.00, paint.hex_color("#86a7a9")),
]


def _sky():
    sky = paint.vertical_gradient(CW, CH, SKY_STOPS)
    mx, my, mr = MOON
    d = paint.distance_field(CW, CH, mx, my)
    # moon-lit sky: a broad teal-silver brightening around the moon
    sky += (np.exp(-(d / 520.0) ** 2) * 0.10)[:, :, None] * np.array([0.55, 0.80, 0.85], np.float32)
    sky += (1.0 / (1.0 + (d / 260.0) ** 2) * 0.10)[:, :, None] * np.array([0.70, 0.88, 0.90], np.float32)
    return sky


def _stars(sky, rng):
    mx, my, mr = MOON
    d = paint.distance_field(CW, CH, mx, my)
    yy = np.arange(CH, dtype=np.float32)[:, None] / CH
    mask = paint.smoothstep(300, 900, d) * (1 - paint.smoothstep(0.2, 0.5, yy))
    paint.stars(sky, rng, 260, region=(0, 0, CW, CH * 0.5), size=(0.5, 1.2),
                color=(0.85, 0.95, 1.0), brightness=(0.05, 0.55), twinkle=0.03, mask=mask)


def _moon(arr, rng):
    mx, my, mr = MOON
    # halo first (under the disc)
    halo = (0.80, 0.92, 0.94)
    paint.glow(arr, mx, my, mr * 1.35, halo, 0.40)
    paint.glow(arr, mx, my, mr * 3.0, halo, 0.14, tail=0.06, tail_radius=mr * 2.2)
    # a faint ice ring far out
    d = paint.distance_field(CW, CH, mx, my)
    ring = np.exp(-((d - mr * 4.6) / (mr * 0.5)) ** 2) * 0.022
    arr += ring[:, :, None] * np.array([0.8, 0.95, 1.0], np.float32)

    x0, x1 = int(mx - mr - 6), int(mx + mr + 7)
    y0, y1 = int(my - mr - 6), int(my + mr + 7)
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] - my
    xx = np.arange(x0, x1, dtype=np.float32)[None, :] - mx
    dd = np.sqrt(xx * xx + yy * yy)
    cover = np.clip((mr - dd) / 1.6 + 0.5, 0, 1)
    q = np.clip(dd / mr, 0, 1)
    # maria: smooth dark patches plus fine crater speckle
    n1 = paint.fbm(x1 - x0, y1 - y0, rng, cell=90, octaves=4)
    n2 = paint.fbm(x1 - x0, y1 - y0, rng, cell=10, octaves=2)
    # the familiar dark seas sit mostly in the upper left half of the disc
    bias = np.clip(0.35 - (xx + yy) / (mr * 2.2), -0.6, 0.6)
    maria = paint.smoothstep(0.0, 0.8, n1 + bias) * 0.15 + np.clip(n2, 0, 1) * 0.025
    limb = 1 - 0.18 * q ** 3
    base = np.array([0.97, 0.985, 0.95], np.float32)
    col = base * (limb * (1 - maria))[:, :, None]
    col = paint.mix(col, np.array([0.75, 0.86, 0.88], np.float32), (0.25 * maria / 0.2)[:, :, None] * 0.5)
    c3 = cover[:, :, None]
    arr[y0:y1, x0:x1] = arr[y0:y1, x0:x1] * (1 - c3) + col * c3 * 1.08
    # soft inner bloom so the disc glows rather than looking cut out
    paint.glow(arr, mx, my, mr * 0.9, (0.9, 0.97, 1.0), 0.10)


def _clouds(arr, rng):
    """A few thin strands of cloud drifting across the moon."""
    h, w = arr.shape[:2]
    n = paint.fbm(w // 6, h, rng, cell=70, octaves=5)
    n = paint.resize(n, w, h)
    yy = np.arange(h, dtype=np.float32)[:, None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    band = (np.exp(-((yy - 470) / 38.0) ** 2) * paint.smoothstep(500, 1000, xx) * (1 - paint.smoothstep(1500, 2016, xx))
            + 0.8 * np.exp(-((yy - 250) / 30.0) ** 2) * paint.smoothstep(0, 700, xx) * (1 - paint.smoothstep(900, 1500, xx)))
    dens = paint.smoothstep(0.1, 0.8, n) * band * 0.55
    mx, my, mr = MOON
    d = paint.distance_field(w, h, mx, my)
    lit = np.exp(-(d / 420.0) ** 2)[:, :, None]
    col = paint.mix(np.array(paint.hex_color("#2b4654"), np.float32),
                    np.array(paint.hex_color("#d6e6e6"), np.float32), lit)
    a = dens[:, :, None]
    arr[:] = arr * (1 - a) + col * a


def _spruce(ctx, sctx, x, base, h, w, rng, snow=0.0, needles=1.0):
    """Draw a spruce: a trunk, then many drooping branch sprays from the top
    down, each a curved bough with needles hanging from it.  Tree shapes go on
    ``ctx``; clumps of snow lying on the boughs go on ``sctx``."""
    top = base - h
    lean = rng.uniform(-0.015, 0.015) * h
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    # trunk
    ctx.move_to(x - w * 0.022, base + 6)
    ctx.line_to(x - w * 0.006 + lean, top + h * 0.1)
    ctx.line_to(x + w * 0.006 + lean, top + h * 0.1)
    ctx.line_to(x + w * 0.022, base + 6)
    ctx.close_path()
    ctx.fill()
    # irregular envelope
    ph = rng.uniform(0, 6, 2)

    def env(t):
        e = t ** 0.92 * (1 + 0.12 * math.sin(t * 13 + ph[0]) + 0.07 * math.sin(t * 31 + ph[1]))
        return w * 0.5 * e

    nb = max(8, int(h / max(4.0, w * 0.042)))
    gap = h / nb
    needle = max(1.2, gap * 0.7)
    for i in range(nb):
        t = (i + rng.uniform(0.2, 0.8)) / nb
        if t < 0.03:
            continue
        y0 = top + h * t
        xt = x + lean * (1 - t)
        for s in (-1, 1):
            if rng.random() < 0.08:
                continue
            L = env(t) * rng.uniform(0.55, 1.08) + gap * 0.5
            droop = rng.uniform(0.12, 0.32) + 0.3 * t
            tipx = xt + s * L
            tipy = y0 + L * droop * 0.85
            c1 = (xt + s * L * 0.3, y0 + L * droop * 0.35)
            c2 = (xt + s * L * 0.72, y0 + L * droop * 1.1)
            # bough thickness tapers out to the tip
            th0 = gap * rng.uniform(0.9, 1.35)
            ctx.move_to(xt, y0 - th0 * 0.3)
            ctx.curve_to(c1[0], c1[1] - th0 * 0.4, c2[0], c2[1] - th0 * 0.25, tipx, tipy - gap * 0.1)
            ctx.curve_to(c2[0], c2[1] + th0 * 0.3, c1[0], c1[1] + th0 * 0.6, xt, y0 + th0 * 0.7)
            ctx.close_path()
            ctx.fill()
            # needles / sprigs hanging from the bough
            k_n = int(max(3, L / max(1.5, needle * 0.45)) * needles)
            for k in range(k_n):
                u = rng.uniform(0.05, 1.0)
                bx, by = paint.bezier((xt, y0), c1, c2, (tipx, tipy), u)
                if rng.random() < 0.25:
                    # short tufts standing up from the bough
                    ln = needle * rng.uniform(0.3, 0.7)
                    ang = -math.pi / 2 + s * rng.uniform(0.3, 1.2)
                else:
                    ln = needle * rng.uniform(0.5, 1.7) * (1.25 - 0.5 * u)
                    ang = math.pi / 2 + s * rng.uniform(-0.35, 0.95)
                ctx.set_line_width(max(0.8, needle * 0.22))
                ctx.move_to(bx, by)
                ctx.line_to(bx + math.cos(ang) * ln, by + math.sin(ang) * ln)
                ctx.stroke()
            if sctx is None or snow <= 0 or rng.random() > snow:
                continue
            # snow lying along the top of the bough, in broken streaks
            sctx.set_line_cap(cairo.LINE_CAP_ROUND)
            u = rng.uniform(0.08, 0.3)
            u_end = rng.uniform(0.7, 0.97)
            while u < u_end:
                du = rng.uniform(0.08, 0.22)
                seg = []
                for q in (u, u + du * 0.5, min(u_end, u + du)):
                    bx, by = paint.bezier((xt, y0), c1, c2, (tipx, tipy), q)
                    seg.append((bx, by - th0 * 0.32))
                sctx.set_line_width(max(1.0, gap * rng.uniform(0.28, 0.5) * (1.1 - 0.6 * u)))
                sctx.move_to(*seg[0])
                sctx.curve_to(seg[1][0], seg[1][1] - gap * 0.05, seg[1][0], seg[1][1] - gap * 0.05, *seg[2])
                sctx.stroke()
                u += du + (rng.uniform(0.04, 0.15) if rng.random() < 0.5 else 0.01)
    # leader at the top
    ctx.set_line_width(max(1.0, w * 0.012))
    ctx.move_to(x + lean, top + gap * 2)
    ctx.line_to(x + lean * 1.02, top - gap * 0.8)
    ctx.stroke()


def _ground_path(ctx, base, rng, amp, x0=-20, x1=CW + 20):
    ph = rng.uniform(0, 6, 3)
    ctx.move_to(x0, CH + 10)
    n = 120
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        y = base + amp * (0.6 * math.sin(x / 260 + ph[0]) + 0.3 * math.sin(x / 97 + ph[1])
                          + 0.1 * math.sin(x / 31 + ph[2]))
        ctx.line_to(x, y)
    ctx.line_to(x1, CH + 10)
    ctx.close_path()


def _fog_color(y):
    """Colour of the mist at canvas height y (lighter near the horizon)."""
    t = float(np.clip((y - 600) / 500.0, 0, 1))
    a = np.array(paint.hex_color("#7c9ea2"), np.float32)
    b = np.array(paint.hex_color("#5d7f8a"), np.float32)
    return a * (1 - t) + b * t


RANKS = [
    # base y, height range, spacing range, fog, detailed, snow amount, gap chance
    (880, (60, 125), (8, 24), 0.88, False, 0.0, 0.0),
    (918, (110, 210), (14, 40), 0.75, False, 0.3, 0.08),
    (975, (190, 330), (26, 70), 0.58, True, 0.45, 0.18),
    (1060, (300, 520), (45, 120), 0.38, True, 0.55, 0.3),
    (1190, (460, 760), (90, 230), 0.17, True, 0.6, 0.0),
]


def _ranks(arr, rng):
    h, w = arr.shape[:2]
    mx, my, mr = MOON
    yy = np.arange(h, dtype=np.float32)[:, None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    dark = np.array(paint.hex_color("#0b1a22"), np.float32)
    snow_lit = np.array(paint.hex_color("#d4e6e6"), np.float32)
    wisps = paint.resize(paint.fbm(w // 8, h // 2, rng, cell=40, octaves=4), w, h)
    tree_bases = []
    for li, (base, hr, sp, fog, detailed, snow, gaps) in enumerate(RANKS):
        surf, ctx = paint.cairo_layer(w, h)
        ssurf, sctx = paint.cairo_layer(w, h)
        gsurf, gctx = paint.cairo_layer(w, h)
        for c in (ctx, sctx, gctx):
            c.set_source_rgb(1, 1, 1)
        _ground_path(gctx, base + 12, rng, 10 + li * 4)
        gctx.fill()
        x = rng.uniform(-40, 0)
        while x < w + 40:
            ht = rng.uniform(*hr)
            # thin the nearest rank around the moon so it stays framed
            if li == 4 and 600 < x < 1560 and rng.random() < 0.85:
                x += rng.uniform(*sp)
                continue
            if rng.random() < gaps:
                x += rng.uniform(*sp) * 3
                continue
            wd = ht * rng.uniform(0.34, 0.46)
            b = base + rng.uniform(-6, 10) + li * 2
            _spruce(ctx, sctx, x, b, ht, wd, rng, snow, needles=1.0 if detailed else 0.5)
            if li >= 3:
                tree_bases.append((x, b, wd * (1.0 if li == 4 else 0.7)))
            x += rng.uniform(*sp)
        m = paint.mask_from_layer(surf, 0.6 + fog * 2.2)
        sm = paint.mask_from_layer(ssurf, 0.6 + fog * 2.0)
        gm = paint.mask_from_layer(gsurf, 0.8)
        fcol = _fog_color(base)
        tree_col = paint.mix(dark, fcol, fog)
        # backlight: trees nearer the moon's bearing are a touch lighter
        near_moon = np.exp(-((xx - mx) / 500.0) ** 2) * 0.10 * (1 - fog)
        tcol = tree_col + near_moon[:, :, None] * np.array([0.4, 0.6, 0.62], np.float32)
        # snowy ground of this rank
        gcol = paint.mix(paint.mix(np.array(paint.hex_color("#54707e"), np.float32), snow_lit, 0.45), fcol, fog * 0.8)
        g3 = gm[:, :, None]
        arr[:] = arr * (1 - g3) + gcol * g3
        m3 = m[:, :, None]
        arr[:] = arr * (1 - m3) + tcol * m3
        # moonlit snow on the branches
        scol = paint.mix(paint.mix(np.array(paint.hex_color("#6f8f9b"), np.float32), snow_lit,
                                   0.15 + 0.55 * np.exp(-((xx - mx) / 600.0) ** 2)[:, :, None]), fcol, fog * 0.75)
        s3 = (sm * 0.9)[:, :, None]
        arr[:] = arr * (1 - s3) + scol * s3
        # rim light on the moon-facing edges of the nearer ranks
        if li >= 2:
            shift = int(3 + li)
            left_of = (xx < mx)
            sh = np.where(left_of, np.roll(m, -shift, axis=1), np.roll(m, shift, axis=1))
            sh = np.minimum(sh, np.roll(m, shift, axis=0))
            rim = np.clip(m - sh, 0, 1) * np.exp(-((xx - mx) / 650.0) ** 2) * (1 - fog)
            arr[:] += paint.gaussian_blur(rim, 1.0)[:, :, None] * np.array([0.35, 0.48, 0.5], np.float32) * 0.6
        # mist rising from the ground of this rank, thinning upward
        mist_h = 0.35 * (hr[0] + hr[1]) * 0.5
        amt = (0.58, 0.52, 0.45, 0.36, 0.22)[li]
        rise = np.exp(-np.clip((base + 20) - yy, 0, None) / mist_h)
        mist = rise * amt * np.clip(0.8 + 0.45 * wisps, 0.3, 1.2)
        mist3 = np.clip(mist, 0, 0.85)[:, :, None]
        glowing = 1 + 0.25 * np.exp(-((xx - mx) / 520.0) ** 2)
        mcol = (_fog_color(base - 80) * 1.04)[None, None, :] * glowing[:, :, None]
        arr[:] = arr * (1 - mist3) + mcol * mist3
    return tree_bases


def _clearing(arr, rng, tree_bases):
    """The snow clearing in front: moonlit sheen, drifts and long blue tree
    shadows streaming toward the viewer."""
    h, w = arr.shape[:2]
    mx, my, mr = MOON
    yy = np.arange(h, dtype=np.float32)[:, None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    top = 1215.0
    surf, ctx = paint.cairo_layer(w, h)
    ctx.set_source_rgb(1, 1, 1)
    _ground_path(ctx, top + 14, np.random.default_rng(SEED + 40), 16)
    ctx.fill()
    gm = paint.mask_from_layer(surf, 1.0)
    depth = np.clip((yy - top) / (h - top), 0, 1)
    lit = np.array(paint.hex_color("#bfd4d6"), np.float32)
    far = np.array(paint.hex_color("#8cabb2"), np.float32)
    col = paint.mix(far, lit, paint.smoothstep(0, 0.5, depth)[:, :, None])
    col = np.repeat(col, w, axis=1)
    # drifts: a height field stretched sideways (perspective), shaded by slope
    hf = paint.resize(paint.fbm(w // 8, h // 2, rng, cell=40, octaves=2), w, h)
    hf = hf + 0.5 * np.sin(xx / 420.0 + yy / 70.0 + 1.3) * paint.smoothstep(top, h, yy)
    gy = np.gradient(paint.gaussian_blur(hf, 10), axis=0) * 45.0 * (0.3 + depth)
    shade = np.clip(0.5 + gy, 0, 1)
    blue = np.array(paint.hex_color("#7393a9"), np.float32)
    col = paint.mix(col, blue, ((1 - shade) * 0.32)[:, :, None])
    col = col + (np.clip(shade - 0.6, 0, 1) * 0.10)[:, :, None]
    # a broad sheen on the snow in line with the moon
    sheen = np.exp(-((xx - mx) / (220 + 700 * depth)) ** 2) * (0.6 + 0.4 * depth)
    col += (sheen * 0.13)[:, :, None] * np.array([0.85, 0.97, 1.0], np.float32)
    col = paint.mix(col, np.array(paint.hex_color("#6b8ca0"), np.float32),
                    (paint.smoothstep(0.6, 1.0, depth) * 0.22)[:, :, None])
    g3 = gm[:, :, None]
    arr[:] = arr * (1 - g3) + col * g3

    # long shadows of the trees, converging on the point of the horizon
    # beneath the moon; softer the further they reach
    ssurf, sctx = paint.cairo_layer(w, h)
    sctx.set_source_rgb(1, 1, 1)
    vx, vy = mx, 860.0
    for (tx, tb, wd) in tree_bases:
        dx, dy = tx - vx, max(20.0, tb - vy)
        ln = math.hypot(dx, dy)
        ux, uy = dx / ln, dy / ln
        L = 2600
        half0 = wd * 0.05
        half1 = wd * 0.9 * (tb - vy + 2600 * uy) / (tb - vy) * 0.12
        px, py = -uy, ux
        sctx.move_to(tx + px * half0, tb + py * half0)
        sctx.line_to(tx + ux * L + px * half1, tb + uy * L + py * half1)
        sctx.line_to(tx + ux * L - px * half1, tb + uy * L - py * half1)
        sctx.line_to(tx - px * half0, tb - py * half0)
        sctx.close_path()
        sctx.fill()
    _, sa = paint.layer_rgba(ssurf)
    sa = sa[:, :, 0]
    soft = paint.smoothstep(1080, 1500, yy)
    sm = paint.gaussian_blur(sa, 3.0) * (1 - soft) + paint.gaussian_blur(sa, 12.0) * soft
    # the mist veils the shadows far away
    sm = sm * (0.25 + 0.45 * paint.smoothstep(1060, 1300, yy))
    tint = np.array([0.50, 0.66, 0.86], np.float32)
    arr *= (1 - sm[:, :, None] * (1 - tint))
    # fine moonlit glints in the snow
    g = np.random.default_rng(SEED + 41)
    for _ in range(900):
        x = g.uniform(0, w)
        y = g.uniform(top + 20, h)
        b = g.uniform(0.1, 0.6) * (0.4 + 0.6 * (y - top) / (h - top))
        paint.glow(arr, x, y, g.uniform(0.5, 1.1), (0.9, 0.97, 1.0), b)


def _framing_trees(arr, rng):
    """Two big dark firs at the picture edges, close to the viewer."""
    h, w = arr.shape[:2]
    surf, ctx = paint.cairo_layer(w, h)
    ssurf, sctx = paint.cairo_layer(w, h)
    for c in (ctx, sctx):
        c.set_source_rgb(1, 1, 1)
    _spruce(ctx, sctx, 30, 1600, 1640, 600, rng, 0.5)
    _spruce(ctx, sctx, 2010, 1620, 1720, 640, rng, 0.5)
    m = paint.mask_from_layer(surf, 2.5)
    sm = paint.mask_from_layer(ssurf, 2.5)
    col = np.array(paint.hex_color("#071218"), np.float32)
    m3 = m[:, :, None]
    arr[:] = arr * (1 - m3) + col * m3
    scol = np.array(paint.hex_color("#5f7f8c"), np.float32)
    s3 = (sm * 0.85)[:, :, None]
    arr[:] = arr * (1 - s3) + scol * s3


def _moon_rays(arr):
    """Faint shafts of moonlight slanting down through the trees."""
    h, w = arr.shape[:2]
    mx, my, mr = MOON
    f = 4
    small = paint.resize(arr, w // f, h // f)
    lum = small.mean(axis=2)
    bright = np.clip((lum - 0.45) / 0.5, 0, 1)
    sh, sw = bright.shape
    yy = np.arange(sh, dtype=np.float32)[:, None]
    xx = np.arange(sw, dtype=np.float32)[None, :]
    cx, cy = mx / f, my / f
    acc = np.zeros_like(bright)
    steps = 40
    for i in range(steps):
        s = i / steps * 0.85
        sx = np.clip((xx + (cx - xx) * s).astype(np.int32), 0, sw - 1)
        sy = np.clip((yy + (cy - yy) * s).astype(np.int32), 0, sh - 1)
        acc += bright[sy, sx] * (1 - s)
    acc /= steps
    rays = paint.resize(paint.gaussian_blur(acc, 2), w, h)
    below = paint.smoothstep(my, my + 500, np.arange(h, dtype=np.float32)[:, None])
    arr += (rays * below * 0.25)[:, :, None] * np.array([0.75, 0.9, 0.95], np.float32)


def render(width: int, height: int):
    arr = _sky()
    _stars(arr, np.random.default_rng(SEED + 2))
    _moon(arr, np.random.default_rng(SEED + 3))
    _clouds(arr, np.random.default_rng(SEED + 4))
    bases = _ranks(arr, np.random.default_rng(SEED + 5))
    _clearing(arr, np.random.default_rng(SEED + 6), bases)
    _framing_trees(arr, np.random.default_rng(SEED + 7))
    _moon_rays(arr)

    # falling snow, far to near
    sr = np.random.default_rng(SEED + 8)
    paint.falling_snow(arr, sr, 3200, radius=(0.7, 1.3), alpha=0.55, color=(0.86, 0.94, 0.96), angle=0.18)
    paint.falling_snow(arr, sr, 900, radius=(1.4, 2.8), blur=0.8, alpha=0.75, color=(0.9, 0.96, 0.98), angle=0.18, streak=0.3)
    paint.falling_snow(arr, sr, 120, radius=(4.0, 8.0), blur=2.5, alpha=0.6, color=(0.92, 0.97, 1.0), angle=0.2, streak=0.2)
    paint.falling_snow(arr, sr, 16, radius=(12.0, 22.0), blur=7.0, alpha=0.35, color=(0.92, 0.97, 1.0))

    arr = paint.bloom(arr, threshold=0.8, sigmas=(6, 24, 70), strength=0.3)
    paint.vignette(arr, strength=0.32, radius=0.8, softness=0.6)
    out = paint.supersampled_to(arr, width, height)
    return paint.finish(out, np.random.default_rng(SEED + 9),
                        grain=0.011, grain_size=0.7, knee=0.8, chroma=0.2)
