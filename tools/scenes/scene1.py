"""Picture 1: a snowy village at night.

Deep navy/indigo sky with a few stars and a soft moon, snowy hills fading
into the haze, a little church with a spire, rows of houses with snow-laden
roofs and warmly lit windows, chimney smoke, fir trees, a trodden path with a
street lamp, and fine falling snow at three depths.

The picture is laid out in a 1024 x 768 design space and scaled to the
requested size.
"""

import math

import cairo
import numpy as np

from . import paint
from .design import DW, DH, Scene

SKY_TOP = (0.012, 0.020, 0.075)
SKY_MID = (0.035, 0.055, 0.165)
SKY_LOW = (0.110, 0.140, 0.285)
FOG = (0.150, 0.185, 0.330)          # colour distant things fade into
WARM = (1.00, 0.58, 0.20)            # lamp / window light
WARM_HOT = (1.00, 0.80, 0.50)


def fogged(col, f):
    """Mix a colour toward the night haze by fraction f."""
    return tuple(c + (g - c) * f for c, g in zip(col, FOG))


# ---------------------------------------------------------------------------
# Sky
# ---------------------------------------------------------------------------

def paint_sky(sc, rng):
    arr = paint.vertical_gradient(sc.w, sc.h, [
        (0.0, SKY_TOP), (0.35, SKY_MID), (0.62, SKY_LOW), (1.0, SKY_LOW)])
    mx, my = sc.px(232, 138)
    # broad moonlit area of sky
    d = paint.distance_field(sc.w, sc.h, mx, my) / sc.s
    arr += (np.exp(-d / 260.0) * 0.10)[:, :, None] * np.array([0.45, 0.55, 0.85], np.float32)
    arr += (np.exp(-(d / 95.0) ** 2) * 0.10)[:, :, None] * np.array([0.75, 0.80, 0.95], np.float32)

    # thin stretched clouds lit by the moon
    n = paint.fbm(sc.w // 4 + 2, sc.h, rng, cell=int(60 * sc.s), octaves=6, persistence=0.55)
    n = paint.resize(n, sc.w, sc.h)
    yy = np.arange(sc.h, dtype=np.float32)[:, None] / sc.h
    band = paint.smoothstep(0.05, 0.25, yy) * (1 - paint.smoothstep(0.45, 0.62, yy))
    cloud = np.clip(n * 0.9 - 0.15, 0, 1) * band
    lit = 0.35 + 0.9 * np.exp(-d / 230.0)
    arr = arr * (1 - cloud[:, :, None] * 0.35) + (cloud * lit)[:, :, None] * \
        np.array([0.16, 0.19, 0.30], np.float32)

    # stars: sparse, fading toward the horizon and near the moon
    star_mask = (1 - paint.smoothstep(0.25, 0.55, yy)) * np.ones((1, sc.w), np.float32)
    star_mask *= paint.smoothstep(70.0, 200.0, d)
    star_mask *= 1 - cloud * 1.5
    paint.stars(arr, rng, int(170 * sc.sx * sc.sy), region=(0, 0, sc.w, sc.h * 0.55),
                size=(0.45 * sc.s, 1.25 * sc.s), brightness=(0.10, 0.95),
                twinkle=0.25, mask=np.clip(star_mask, 0, 1))

    # the moon itself
    r = 30 * sc.s
    paint.glow(arr, mx, my, r * 1.6, (0.70, 0.76, 0.95), 0.22, tail=0.07, tail_radius=r * 2.2)
    disc = paint.distance_field(sc.w, sc.h, mx, my)
    edge = 1 - paint.smoothstep(r - 1.2, r + 0.6, disc)
    tex = paint.fbm(sc.w, sc.h, rng, cell=int(22 * sc.s), octaves=4)
    shade = 0.93 + 0.07 * tex - 0.10 * paint.smoothstep(0.4 * r, r, disc)
    # a faint mare pattern
    mare = np.clip(paint.fbm(sc.w, sc.h, rng, cell=int(14 * sc.s), octaves=3) - 0.1, 0, 1)
    shade -= 0.10 * mare
    moon = np.array([1.00, 0.97, 0.88], np.float32) * shade[:, :, None]
    arr = arr * (1 - edge[:, :, None]) + moon * edge[:, :, None]
    return arr


# ---------------------------------------------------------------------------
# Landscape
# ---------------------------------------------------------------------------

def ridge(rng, y_base, amp, n_pts, x0=-20, x1=DW + 20, rough=0.35):
    """A smooth hill profile as a list of (x, y)."""
    xs = np.linspace(x0, x1, n_pts)
    ph = rng.uniform(0, 6.3, 3)
    ys = y_base - amp * (0.55 * np.sin(xs / 170.0 + ph[0]) + 0.30 * np.sin(xs / 77.0 + ph[1])
                         + rough * 0.3 * np.sin(xs / 31.0 + ph[2]))
    return list(zip(xs, ys))


def fill_profile(ctx, pts, bottom):
    ctx.move_to(pts[0][0], bottom)
    for x, y in pts:
        ctx.line_to(x, y)
    ctx.line_to(pts[-1][0], bottom)
    ctx.close_path()


def fir(ctx, rng, x, base, h, w, body, snow_lit, snow_shade, tiers=None, snow=0.6):
    """A snow-laden spruce: drooping fronds on both sides of the trunk, each
    carrying a lumpy band of snow on its upper side (lit from the left)."""
    tiers = tiers or max(4, int(h / 16) + 3)
    top = base - h
    trunk_w = max(1.2, w * 0.06)
    ctx.set_source_rgb(*[c * 0.6 for c in body])
    ctx.rectangle(x - trunk_w / 2, base - h * 0.3, trunk_w, h * 0.3)
    ctx.fill()
    dark = tuple(c * 0.7 for c in body)
    lite = tuple(min(1.0, c * 1.45) for c in body)
    fronds = []
    for i in range(tiers):
        t1 = (i + 1) / tiers
        ty = top + h * 0.04 + (h * 0.86) * (i / tiers) ** 0.97
        hw = w * 0.5 * (0.10 + 0.90 * t1 ** 0.95) * (1 + 0.10 * rng.standard_normal())
        for side in (-1, 1):
            fronds.append((ty + rng.uniform(-1, 1) * h * 0.01, side, hw * rng.uniform(0.85, 1.1)))
    # tip
    ctx.move_to(x, top)
    ctx.line_to(x + w * 0.05, top + h * 0.09)
    ctx.line_to(x - w * 0.05, top + h * 0.09)
    ctx.close_path()
    ctx.set_source_rgb(*body)
    ctx.fill()
    for ty, side, hw in fronds:
        droop = hw * rng.uniform(0.45, 0.65)
        tipx, tipy = x + side * hw, ty + droop
        thick = hw * 0.42 + h * 0.012
        # frond body: arched upper edge, jagged needle fringe underneath
        ctx.move_to(x, ty - thick * 0.15)
        ctx.curve_to(x + side * hw * 0.45, ty - thick * 0.25, x + side * hw * 0.8,
                     ty + droop * 0.45, tipx, tipy)
        n = max(3, int(hw / 3.0))
        for j in range(1, n + 1):
            u = 1 - j / n
            bx = x + side * hw * u * 0.97
            by = ty + droop * (u ** 1.6) + thick * (0.35 + 0.65 * (1 - u))
            if j % 2:
                by += thick * rng.uniform(0.15, 0.45)
            ctx.line_to(bx, by)
        ctx.close_path()
        g = cairo.LinearGradient(x, ty, x, ty + droop + thick)
        g.add_color_stop_rgb(0, *(lite if side < 0 else body))
        g.add_color_stop_rgb(1, *dark)
        ctx.set_source(g)
        ctx.fill()
        # snow band resting on the frond
        st = thick * 0.55 * snow
        m = 10
        up, lo = [], []
        for j in range(m + 1):
            u = 0.05 + 0.85 * j / m
            # point on the upper edge (approximate bezier by a smooth curve)
            bx = x + side * hw * u
            by = ty - thick * 0.2 + droop * (u ** 1.9) * 0.95
            lump = 1.0 + 0.35 * math.sin(u * 19 + ty) + 0.25 * rng.random()
            taper = math.sin(math.pi * min(1.0, u * 1.05)) ** 0.6
            up.append((bx, by - st * 0.55 * lump * taper))
            lo.append((bx, by + st * 0.55 * taper * (0.8 + 0.4 * rng.random())))
        paint.polygon(ctx, up + lo[::-1])
        g = cairo.LinearGradient(x - w * 0.5, ty - thick, x + w * 0.5, ty + thick)
        g.add_color_stop_rgb(0, *snow_lit)
        g.add_color_stop_rgb(1, *snow_shade)
        ctx.set_source(g)
        ctx.fill()


def spruce(ctx, rng, x, base, h, w, body, snow_lit, snow_shade, density=1.0, snow=1.0):
    """A detailed snow-laden spruce: many drooping branches drawn as tufts of
    needle strokes, with clumps of snow resting on their upper side.  Lit
    from the upper left."""
    top = base - h
    trunk_w = max(1.5, w * 0.045)
    ctx.set_source_rgb(*[c * 0.5 for c in body])
    ctx.move_to(x - trunk_w, base)
    ctx.line_to(x - trunk_w * 0.2, top + h * 0.1)
    ctx.line_to(x + trunk_w * 0.2, top + h * 0.1)
    ctx.line_to(x + trunk_w, base)
    ctx.close_path()
    ctx.fill()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    spacing = max(2.0, h / (26.0 * max(0.6, density)))
    levels = int(h * 0.93 / spacing)
    needle = max(0.8, w * 0.02)
    for i in range(levels):
        y = top + h * 0.02 + i * spacing + rng.uniform(-0.3, 0.3) * spacing
        t = (y - top) / h
        hw_full = w * 0.5 * (0.06 + 0.94 * t ** 0.92)
        sides = [(-1, 1.0), (1, 1.0)]
        if t > 0.15:
            sides.append((int(rng.choice([-1, 1])), rng.uniform(0.35, 0.7)))
        for side, lenf in sides:
            L = hw_full * lenf * rng.uniform(0.82, 1.08)
            droop = L * rng.uniform(0.32, 0.5)
            sag = L * rng.uniform(-0.04, 0.06)
            steps = max(3, int(L / (2.2 / density)))
            pts = []
            for k in range(steps + 1):
                u = k / steps
                px = x + side * L * u
                py = y + sag * 4 * u * (1 - u) + droop * u ** 2.2
                pts.append((px, py, u))
            # needle tufts, dark under-layer then lighter tips
            for layer, shade, lw in ((0, 0.7, needle * 1.1), (1, 1.25, needle * 0.55)):
                for px, py, u in pts:
                    ln = needle * (3.8 - 1.6 * u) * rng.uniform(0.7, 1.2)
                    for _ in range(2 if layer == 0 else 1):
                        ang = math.pi / 2 + side * rng.uniform(-0.15, 0.75)
                        dx, dy = math.cos(ang) * ln, math.sin(ang) * ln
                        m = shade * rng.uniform(0.8, 1.15) * (1.15 if side < 0 else 0.9)
                        ctx.set_source_rgb(*[min(1.0, c * m) for c in body])
                        ctx.set_line_width(lw)
                        ctx.move_to(px, py)
                        ctx.line_to(px + dx * (0.6 if layer else 1.0),
                                    py + dy * (0.6 if layer else 1.0))
                        ctx.stroke()
            # snow clumps along the upper side of the branch
            if snow <= 0:
                continue
            u0, u1 = 0.08, rng.uniform(0.7, 0.95)
            for px, py, u in pts:
                if not (u0 <= u <= u1) or rng.random() > 0.7:
                    continue
                rx = needle * rng.uniform(0.9, 1.7) * (1.15 - 0.5 * u) * snow
                ry = rx * rng.uniform(0.4, 0.6)
                cy = py - ry * 0.35
                paint.ellipse(ctx, px, cy, rx, ry)
                g = cairo.LinearGradient(px - rx, cy - ry, px + rx * 0.6, cy + ry)
                lit = snow_lit if side < 0 else tuple(
                    a * 0.6 + b * 0.4 for a, b in zip(snow_lit, snow_shade))
                g.add_color_stop_rgb(0, *lit)
                g.add_color_stop_rgb(1, *snow_shade)
                ctx.set_source(g)
                ctx.fill()


def mountains(sc, arr, rng):
    """A faint range of snowy peaks far behind the village, moonlit from the
    left, almost dissolved in the night haze."""
    surf, ctx = sc.layer()
    peaks = [(-40, 360), (60, 318), (150, 345), (260, 296), (380, 338), (470, 322),
             (600, 350), (700, 305), (820, 332), (930, 290), (1070, 340)]
    pts = []
    for (x0, y0), (x1, y1) in zip(peaks[:-1], peaks[1:]):
        mx = (x0 + x1) / 2 + rng.uniform(-20, 20)
        my = max(y0, y1) + rng.uniform(18, 36)
        for k in range(8):
            u = k / 8
            pts.append((x0 + (mx - x0) * u, y0 + (my - y0) * u + rng.uniform(-2.5, 2.5)))
        for k in range(8):
            u = k / 8
            pts.append((mx + (x1 - mx) * u, my + (y1 - my) * u + rng.uniform(-2.5, 2.5)))
    pts.append(peaks[-1])
    fill_profile(ctx, pts, DH)
    g = cairo.LinearGradient(0, 290, 0, 400)
    g.add_color_stop_rgb(0, *fogged((0.34, 0.39, 0.60), 0.55))
    g.add_color_stop_rgb(1, *fogged((0.16, 0.20, 0.38), 0.6))
    ctx.set_source(g)
    ctx.fill()
    # moonlit faces: from each peak a lighter wedge down its left flank
    fill_profile(ctx, pts, DH)
    ctx.clip()
    for (px, py) in peaks:
        ctx.move_to(px, py)
        ctx.line_to(px - 70 - rng.uniform(0, 30), py + 60)
        ctx.line_to(px - 20, py + 70)
        ctx.line_to(px + rng.uniform(-6, 6), py + 35)
        ctx.close_path()
        ctx.set_source_rgba(*fogged((0.62, 0.68, 0.88), 0.5), 0.35)
        ctx.fill()
    paint.composite(arr, surf, blur=1.6 * sc.s)


def hill_layer(sc, rng, y_base, amp, y0, y1, top, bottom):
    """A new layer holding a hill (a ridge profile around ``y_base``) shaded
    from ``top`` at y0 to ``bottom`` at y1; returns (surface, context,
    profile)."""
    surf, ctx = sc.layer()
    pts = ridge(rng, y_base, amp, 140)
    fill_profile(ctx, pts, DH)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    ctx.set_source(g)
    ctx.fill()
    return surf, ctx, pts


def paint_hills(sc, arr, rng):
    """Far hazy range with a forest on its crest, then the hill the village
    church stands on."""
    surf, ctx, far = hill_layer(sc, rng, 372, 34, 330, 430, fogged((0.50, 0.56, 0.78), 0.5),
                                fogged((0.22, 0.27, 0.46), 0.55))
    for x, y in far:
        for _ in range(2):
            hh = rng.uniform(9, 20)
            fir(ctx, rng, x + rng.uniform(-6, 6), y + rng.uniform(4, 12), hh, hh * 0.42,
                fogged((0.05, 0.09, 0.13), 0.66), fogged((0.42, 0.47, 0.64), 0.62),
                fogged((0.30, 0.35, 0.52), 0.62), tiers=4)
    paint.composite(arr, surf, blur=0.7 * sc.s)

    surf, ctx, mid = hill_layer(sc, rng, 418, 16, 395, 470, fogged((0.60, 0.66, 0.86), 0.45),
                                fogged((0.34, 0.40, 0.62), 0.45))
    for x, y in mid:
        if 380 < x < 620:
            continue
        if rng.random() < 0.6:
            hh = rng.uniform(20, 42)
            fir(ctx, rng, x + rng.uniform(-4, 4), y + rng.uniform(6, 14), hh, hh * 0.42,
                fogged((0.04, 0.08, 0.11), 0.5), fogged((0.60, 0.66, 0.84), 0.45),
                fogged((0.36, 0.42, 0.62), 0.45), tiers=6)
    paint.composite(arr, surf, blur=0.45 * sc.s)


def terrace(sc, arr, rng, y_top, fog, amp=5.0):
    """A band of snow whose moonlit upper rim hides the feet of the row of
    houses behind it; everything below it is snow-covered ground."""
    surf, ctx = sc.layer()
    pts = ridge(rng, y_top, amp, 90, rough=0.4)
    fill_profile(ctx, pts, DH)
    g = cairo.LinearGradient(0, y_top - amp * 2, 0, y_top + 60)
    g.add_color_stop_rgb(0.0, *fogged((0.70, 0.76, 0.94), fog))
    g.add_color_stop_rgb(0.12, *fogged((0.50, 0.57, 0.80), fog))
    g.add_color_stop_rgb(1.0, *fogged((0.27, 0.33, 0.56), fog))
    ctx.set_source(g)
    ctx.fill()
    rgb, a = paint.layer_rgba(surf)
    n = paint.fbm(sc.w, sc.h, rng, cell=int(160 * sc.s), octaves=4, persistence=0.5)
    rgb = rgb * (1.0 + 0.07 * n)[:, :, None]
    paint.composite(arr, (rgb, a), blur=0.4 * sc.s)
    return a[:, :, 0]


# ---------------------------------------------------------------------------
# Buildings
# ---------------------------------------------------------------------------

def draw_window(ctx, u, v, w, h, lit, glass_warmth=1.0, mullion=True, arch=False,
                sill_snow=True):
    """Window in face-local coordinates (v up).  Returns the centre."""
    f = 0.12 * min(w, h)
    ctx.set_source_rgb(0.05, 0.04, 0.05)
    ctx.rectangle(u - f, v - f, w + 2 * f, h + 2 * f + (w * 0.5 if arch else 0))
    ctx.fill()
    if arch:
        ctx.move_to(u, v)
        ctx.line_to(u, v + h)
        ctx.arc(u + w / 2, v + h, w / 2, math.pi, 0)
        ctx.line_to(u + w, v)
        ctx.close_path()
    else:
        ctx.rectangle(u, v, w, h)
    if lit:
        g = cairo.RadialGradient(u + w / 2, v + h * 0.45, 0, u + w / 2, v + h * 0.45,
                                 max(w, h) * 0.75)
        g.add_color_stop_rgb(0, 1.0, 0.86 * glass_warmth + 0.1, 0.55 * glass_warmth)
        g.add_color_stop_rgb(0.6, 1.0, 0.62, 0.24)
        g.add_color_stop_rgb(1, 0.78, 0.36, 0.10)
    else:
        g = cairo.LinearGradient(u, v + h, u + w, v)
        g.add_color_stop_rgb(0, 0.05, 0.07, 0.14)
        g.add_color_stop_rgb(0.55, 0.13, 0.16, 0.28)
        g.add_color_stop_rgb(1, 0.05, 0.07, 0.14)
    ctx.set_source(g)
    ctx.fill()
    if mullion:
        lw = max(0.6, 0.09 * w)
        ctx.set_source_rgba(0.16, 0.08, 0.04, 0.95)
        ctx.set_line_width(lw)
        ctx.move_to(u + w / 2, v)
        ctx.line_to(u + w / 2, v + h + (w / 2 if arch else 0))
        ctx.move_to(u, v + h * 0.55)
        ctx.line_to(u + w, v + h * 0.55)
        ctx.stroke()
    if sill_snow:
        ctx.set_source_rgb(0.74, 0.79, 0.93)
        rr = max(0.8, f * 0.9)
        ctx.move_to(u - f * 1.6, v - f * 0.3)
        ctx.curve_to(u - f * 1.6, v + rr * 1.4, u + w + f * 1.6, v + rr * 1.4,
                     u + w + f * 1.6, v - f * 0.3)
        ctx.close_path()
        ctx.fill()
    return u + w / 2, v + h / 2


class House:
    """Gable-end house drawn in a simple oblique view.

    x: left edge of the gable face, base: ground line (design units),
    gw: gable width, wh: wall height, rh: roof rise, L: side length,
    k: slope of the receding side, flip: side face to the left instead.
    """

    def __init__(self, x, base, gw, wh, rh, L, k=0.18, flip=False, wall=(0.16, 0.12, 0.13),
                 fog=0.0, seed=0, chimney=True, lit_ratio=0.75, wreath=False, timber=False):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def draw(self, sc, rng):
        """Draw onto a new layer; returns (surface, lights, chimney_tops)."""
        surf, ctx = sc.layer()
        lights = []
        chimneys = []
        cx = self.x + self.gw / 2
        ctx.save()
        if self.flip:
            ctx.translate(2 * cx, 0)
            ctx.scale(-1, 1)
        x, b, gw, wh, rh, L, k = self.x, self.base, self.gw, self.wh, self.rh, self.L, self.k
        fg = self.fog
        wall = self.wall
        lit_front = 0.95 if not self.flip else 0.75
        lit_side = 0.62 if not self.flip else 1.0

        def col(c, m=1.0):
            return fogged(tuple(v * m for v in c), fg)

        # --- side face (behind the gable face) ---
        side = cairo.Matrix(1, -k, 0, -1, x + gw, b)
        ctx.save()
        ctx.transform(side)
        ctx.rectangle(0, 0, L, wh)
        g = cairo.LinearGradient(0, 0, 0, wh)
        g.add_color_stop_rgb(0, *col(wall, lit_side * 0.8))
        g.add_color_stop_rgb(1, *col(wall, lit_side * 1.05))
        ctx.set_source(g)
        ctx.fill()
        # horizontal boards
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.set_line_width(0.5)
        step = max(3.0, wh / 11)
        vv = step
        while vv < wh:
            ctx.move_to(0, vv)
            ctx.line_to(L, vv)
            vv += step
        ctx.stroke()
        nwin = max(1, int(L / (gw * 0.55)))
        for i in range(nwin):
            ww = min(gw * 0.22, L / nwin * 0.42)
            hh = ww * 1.3
            u = (i + 0.5) * L / nwin - ww / 2
            v = wh * 0.35
            lit = rng.random() < self.lit_ratio
            c = draw_window(ctx, u, v, ww, hh, lit)
            if lit:
                lights.append(ctx.user_to_device(*c) + (ww, ctx.user_to_device(c[0], 0)))
        ctx.restore()

        # --- roof over the side (long roof plane) ---
        ax, ay = cx, b - wh - rh               # ridge apex at gable
        ex, ey = x + gw, b - wh                # right eave corner
        ov = gw * 0.08                          # overhang
        ex2, ey2 = ex + ov, ey + ov * rh / (gw / 2)
        dxL, dyL = L + ov * 0.5, -k * (L + ov * 0.5)
        snow_th = max(2.0, gw * 0.07)
        # soft shadow line under the eave on the side wall
        ctx.save()
        ctx.move_to(ex, ey)
        ctx.line_to(ex + L, ey - k * L)
        ctx.set_line_width(snow_th * 1.2)
        ctx.set_source_rgba(0, 0, 0.02, 0.35)
        ctx.stroke()
        ctx.restore()
        # roof shingles (mostly hidden by snow, visible at the edge)
        ctx.move_to(ax, ay)
        ctx.line_to(ax + dxL, ay + dyL)
        ctx.line_to(ex2 + dxL, ey2 + dyL)
        ctx.line_to(ex2, ey2)
        ctx.close_path()
        ctx.set_source_rgb(*col((0.10, 0.07, 0.08)))
        ctx.fill()
        # snow blanket on the roof, slightly inside the roof edge, thick at the eave
        ctx.move_to(ax, ay - snow_th * 0.9)
        ctx.line_to(ax + dxL, ay + dyL - snow_th * 0.9)
        ctx.curve_to(ax + dxL + snow_th * 0.6, ay + dyL, ex2 + dxL + snow_th * 0.5,
                     ey2 + dyL - snow_th, ex2 + dxL + snow_th * 0.2, ey2 + dyL + snow_th * 0.2)
        # sagging snow lip along the eave with small icicle-ish bumps
        n = max(6, int(L / 6))
        for i in range(n, -1, -1):
            t = i / n
            px = ex2 + dxL * t
            py = ey2 + dyL * t + snow_th * (0.45 + 0.25 * math.sin(t * 17.0 + self.seed)
                                            + 0.2 * rng.random())
            ctx.line_to(px, py)
        ctx.curve_to(ex2 - snow_th * 0.5, ey2, ex2 - snow_th * 0.5, ey2 - snow_th,
                     ex2 - snow_th * 0.2, ey2 - snow_th * 0.8)
        ctx.close_path()
        g = cairo.LinearGradient(ax, ay, ex2 + dxL * 0.5, ey2 + dyL * 0.5)
        if not self.flip:
            g.add_color_stop_rgb(0, *col((0.78, 0.83, 0.96)))
            g.add_color_stop_rgb(1, *col((0.50, 0.57, 0.78)))
        else:
            g.add_color_stop_rgb(0, *col((0.90, 0.93, 1.00)))
            g.add_color_stop_rgb(1, *col((0.66, 0.72, 0.90)))
        ctx.set_source(g)
        ctx.fill()

        # --- chimney on the roof plane ---
        if self.chimney:
            t = 0.62
            chx = ax + dxL * t + (ex2 - ax) * 0.35
            chy = ay + dyL * t + (ey2 - ay) * 0.35
            cw = gw * 0.13
            ch = rh * 0.75
            ctx.rectangle(chx - cw / 2, chy - ch, cw, ch + snow_th)
            g = cairo.LinearGradient(chx - cw / 2, 0, chx + cw / 2, 0)
            g.add_color_stop_rgb(0, *col((0.30, 0.17, 0.14), lit_front))
            g.add_color_stop_rgb(1, *col((0.16, 0.09, 0.08), lit_front))
            ctx.set_source(g)
            ctx.fill()
            ctx.set_source_rgb(*col((0.85, 0.89, 0.98)))
            ctx.move_to(chx - cw * 0.65, chy - ch + 0.5)
            ctx.curve_to(chx - cw * 0.6, chy - ch - cw * 0.55, chx + cw * 0.6,
                         chy - ch - cw * 0.6, chx + cw * 0.65, chy - ch + 0.5)
            ctx.close_path()
            ctx.fill()
            chimneys.append(ctx.user_to_device(chx, chy - ch - cw * 0.3) + (cw,))

        # --- gable face ---
        gable = [(x, b), (x, b - wh), (cx, b - wh - rh), (x + gw, b - wh), (x + gw, b)]
        paint.polygon(ctx, gable)
        g = cairo.LinearGradient(0, b - wh - rh, 0, b)
        g.add_color_stop_rgb(0, *col(wall, lit_front * 0.85))
        g.add_color_stop_rgb(1, *col(wall, lit_front * 1.1))
        ctx.set_source(g)
        ctx.fill()
        # vertical boards on the gable
        ctx.save()
        paint.polygon(ctx, gable)
        ctx.clip()
        ctx.set_source_rgba(0, 0, 0, 0.16)
        ctx.set_line_width(0.5)
        step = max(3.0, gw / 14)
        xx = x + step
        while xx < x + gw:
            ctx.move_to(xx, b)
            ctx.line_to(xx, b - wh - rh)
            xx += step
        ctx.stroke()
        if self.timber:
            ctx.set_source_rgba(*col((0.07, 0.04, 0.03)), 0.9)
            ctx.set_line_width(max(0.8, gw * 0.025))
            ctx.move_to(x, b - wh * 0.98)
            ctx.line_to(x + gw, b - wh * 0.98)
            ctx.move_to(x, b - wh * 0.5)
            ctx.line_to(x + gw, b - wh * 0.5)
            ctx.move_to(x + gw * 0.5, b - wh)
            ctx.line_to(x + gw * 0.5, b - wh * 0.5)
            ctx.move_to(x, b - wh * 0.5)
            ctx.line_to(x + gw * 0.2, b - wh * 0.98)
            ctx.move_to(x + gw, b - wh * 0.5)
            ctx.line_to(x + gw * 0.8, b - wh * 0.98)
            ctx.stroke()
        ctx.restore()
        gm = cairo.Matrix(1, 0, 0, -1, x, b)
        ctx.save()
        ctx.transform(gm)
        # door
        dw, dh = gw * 0.2, wh * 0.62
        du = gw * 0.5 - dw / 2 if gw < 40 else gw * 0.66 - dw / 2
        ctx.rectangle(du - dw * 0.1, 0, dw * 1.2, dh + dw * 0.1)
        ctx.set_source_rgb(0.04, 0.03, 0.03)
        ctx.fill()
        ctx.rectangle(du, 0, dw, dh)
        ctx.set_source_rgb(*col((0.26, 0.12, 0.07), lit_front))
        ctx.fill()
        # tiny warm transom above the door
        ctx.rectangle(du + dw * 0.15, dh * 0.82, dw * 0.7, dh * 0.12)
        ctx.set_source_rgb(1.0, 0.66, 0.28)
        ctx.fill()
        lights.append(ctx.user_to_device(du + dw / 2, dh * 0.88) + (dw * 0.5,
                      ctx.user_to_device(du + dw / 2, 0)))
        if self.wreath:
            wr = dw * 0.28
            cu, cv = du + dw / 2, dh * 0.6
            ctx.set_line_width(wr * 0.55)
            ctx.set_source_rgb(0.06, 0.20, 0.10)
            ctx.arc(cu, cv, wr, 0, 2 * math.pi)
            ctx.stroke()
            ctx.set_source_rgb(0.75, 0.08, 0.07)
            ctx.arc(cu, cv - wr, wr * 0.28, 0, 2 * math.pi)
            ctx.fill()
        # ground-floor window(s) and attic window
        if gw >= 40:
            ww = gw * 0.2
            c = draw_window(ctx, gw * 0.14, wh * 0.32, ww, ww * 1.25,
                            rng.random() < self.lit_ratio + 0.15)
            lights.append(ctx.user_to_device(*c) + (ww, ctx.user_to_device(c[0], 0)))
        aw = gw * 0.14
        lit = rng.random() < self.lit_ratio
        c = draw_window(ctx, gw / 2 - aw / 2, wh + rh * 0.18, aw, aw * 1.2, lit)
        if lit:
            lights.append(ctx.user_to_device(*c) + (aw, None))
        ctx.restore()

        # snow caps along the two gable edges (barge boards)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.move_to(x - ov, b - wh + ov * rh / (gw / 2))
        ctx.line_to(cx, b - wh - rh)
        ctx.line_to(x + gw + ov, b - wh + ov * rh / (gw / 2))
        ctx.set_source_rgb(*col((0.12, 0.07, 0.06)))
        ctx.set_line_width(max(1.0, gw * 0.05))
        ctx.stroke_preserve()
        ctx.set_source_rgb(*col((0.86, 0.90, 0.99)))
        ctx.set_line_width(max(0.8, gw * 0.03))
        ctx.save()
        ctx.translate(0, -gw * 0.03)
        ctx.stroke()
        ctx.restore()
        # snow pile against the wall
        ctx.move_to(x - gw * 0.18, b + wh * 0.04)
        ctx.curve_to(x - gw * 0.05, b - wh * 0.09, x + gw * 0.4, b - wh * 0.04,
                     x + gw * 0.6, b - wh * 0.05)
        ctx.curve_to(x + gw * 0.9, b - wh * 0.07, x + gw + L * 0.5, b - k * L * 0.5 - wh * 0.08,
                     x + gw + L * 0.9, b - k * L * 0.9 - wh * 0.04)
        ctx.curve_to(x + gw + L * 1.05, b - k * L - wh * 0.02, x + gw + L * 1.1,
                     b - k * L * 0.5, x + gw + L * 0.8, b + wh * 0.06)
        ctx.close_path()
        g = cairo.LinearGradient(0, b - wh * 0.14, 0, b + wh * 0.06)
        g.add_color_stop_rgba(0, *col((0.56, 0.62, 0.84)), 1.0)
        g.add_color_stop_rgba(0.6, *col((0.44, 0.50, 0.72)), 0.9)
        g.add_color_stop_rgba(1, *col((0.36, 0.42, 0.64)), 0.0)
        ctx.set_source(g)
        ctx.fill()
        ctx.restore()
        return surf, lights, chimneys


def church(sc, rng, x, base, s, fog):
    """A small church: nave seen from the side, a tower with a tall spire."""
    surf, ctx = sc.layer()
    lights = []

    def col(c, m=1.0):
        return fogged(tuple(v * m for v in c), fog)

    stone = (0.22, 0.22, 0.28)
    # nave
    nw, nh = 120 * s, 46 * s
    nx = x + 26 * s
    ctx.rectangle(nx, base - nh, nw, nh)
    ctx.set_source_rgb(*col(stone, 0.62))
    ctx.fill()
    # nave roof with snow
    ctx.move_to(nx - 6 * s, base - nh + 2 * s)
    ctx.line_to(nx + 10 * s, base - nh - 30 * s)
    ctx.line_to(nx + nw + 6 * s, base - nh - 30 * s)
    ctx.line_to(nx + nw + 12 * s, base - nh + 2 * s)
    ctx.close_path()
    g = cairo.LinearGradient(0, base - nh - 30 * s, 0, base - nh)
    g.add_color_stop_rgb(0, *col((0.86, 0.90, 1.0)))
    g.add_color_stop_rgb(1, *col((0.58, 0.64, 0.84)))
    ctx.set_source(g)
    ctx.fill()
    for i in range(4):
        ww = 9 * s
        u = nx + 22 * s + i * 25 * s
        ctx.save()
        ctx.transform(cairo.Matrix(1, 0, 0, -1, 0, base))
        c = draw_window(ctx, u, 12 * s, ww, 16 * s, True, arch=True, mullion=False)
        ctx.restore()
        lights.append(ctx.user_to_device(c[0], base - c[1]) + (ww,
                      ctx.user_to_device(c[0], base)))
    # tower
    tw, th = 34 * s, 92 * s
    ctx.rectangle(x, base - th, tw, th)
    g = cairo.LinearGradient(x, 0, x + tw, 0)
    g.add_color_stop_rgb(0, *col(stone, 1.05))
    g.add_color_stop_rgb(1, *col(stone, 0.78))
    ctx.set_source(g)
    ctx.fill()
    # stone courses
    ctx.set_source_rgba(0, 0, 0, 0.2)
    ctx.set_line_width(0.5)
    yy = base - 6 * s
    while yy > base - th:
        ctx.move_to(x, yy)
        ctx.line_to(x + tw, yy)
        yy -= 6 * s
    ctx.stroke()
    # belfry opening, warmly lit
    ctx.save()
    ctx.transform(cairo.Matrix(1, 0, 0, -1, 0, base))
    c = draw_window(ctx, x + tw / 2 - 6 * s, th - 32 * s, 12 * s, 14 * s, True, arch=True,
                    mullion=False)
    c2 = draw_window(ctx, x + tw / 2 - 4.5 * s, 18 * s, 9 * s, 20 * s, True, arch=True)
    ctx.restore()
    lights.append(ctx.user_to_device(c[0], base - c[1]) + (12 * s, None))
    lights.append(ctx.user_to_device(c2[0], base - c2[1]) + (9 * s,
                  ctx.user_to_device(c2[0], base)))
    # clock-like round window
    ctx.arc(x + tw / 2, base - th + 14 * s, 5 * s, 0, 2 * math.pi)
    ctx.set_source_rgb(0.95, 0.75, 0.45)
    ctx.fill()
    lights.append(ctx.user_to_device(x + tw / 2, base - th + 14 * s) + (8 * s, None))
    # tower ledge with snow
    ctx.rectangle(x - 3 * s, base - th - 3 * s, tw + 6 * s, 4 * s)
    ctx.set_source_rgb(*col((0.86, 0.90, 1.0)))
    ctx.fill()
    # spire
    sh = 120 * s
    ctx.move_to(x - 1 * s, base - th - 2 * s)
    ctx.line_to(x + tw / 2, base - th - sh)
    ctx.line_to(x + tw + 1 * s, base - th - 2 * s)
    ctx.close_path()
    g = cairo.LinearGradient(x, 0, x + tw, 0)
    g.add_color_stop_rgb(0, *col((0.20, 0.22, 0.32)))
    g.add_color_stop_rgb(0.5, *col((0.13, 0.14, 0.22)))
    g.add_color_stop_rgb(1, *col((0.07, 0.08, 0.13)))
    ctx.set_source(g)
    ctx.fill()
    # snow streaks caught on the spire's moonlit side
    for i in range(7):
        t = 0.15 + i * 0.12
        yy = base - th - sh * (1 - t)
        half = tw / 2 * t
        ctx.move_to(x + tw / 2 - half, yy)
        ctx.line_to(x + tw / 2 - half * 0.2, yy - 1.0 * s)
        ctx.set_line_width(1.1 * s)
        ctx.set_source_rgba(*col((0.85, 0.89, 1.0)), 0.7)
        ctx.stroke()
    # cross
    ctx.set_source_rgb(*col((0.35, 0.32, 0.30)))
    ctx.set_line_width(1.6 * s)
    top = base - th - sh
    ctx.move_to(x + tw / 2, top + 1)
    ctx.line_to(x + tw / 2, top - 12 * s)
    ctx.move_to(x + tw / 2 - 4 * s, top - 8 * s)
    ctx.line_to(x + tw / 2 + 4 * s, top - 8 * s)
    ctx.stroke()
    # snow pile at the base
    ctx.move_to(x - 10 * s, base + 2)
    ctx.curve_to(x, base - 8 * s, x + 80 * s, base - 4 * s, nx + nw + 16 * s, base - 2 * s)
    ctx.line_to(nx + nw + 16 * s, base + 3)
    ctx.close_path()
    ctx.set_source_rgb(*col((0.55, 0.61, 0.80)))
    ctx.fill()
    return surf, lights


# ---------------------------------------------------------------------------
# Light, smoke and snow
# ---------------------------------------------------------------------------

def add_lights(sc, arr, lights, alpha, strength=1.0, spill=True):
    """Window glows, plus warm pools of light on the snow in front."""
    spill_acc = np.zeros_like(arr)
    for lx, ly, size, foot in lights:
        r = size * sc.s
        paint.glow(arr, lx, ly, r * 1.1, WARM_HOT, 0.22 * strength)
        paint.glow(arr, lx, ly, r * 2.6, WARM, 0.06 * strength, tail=0.006 * strength,
                   tail_radius=r * 3)
        if spill and foot is not None:
            fx, fy = foot
            paint.glow(spill_acc, fx, fy + r * 0.9, r * 1.9, WARM, 0.20 * strength,
                       aspect=2.0)
    if spill:
        m = (1.0 - alpha)[:, :, None]
        arr += spill_acc * m
    return arr


def smoke(sc, arr, rng, x, y, size, length=160.0, wind=0.9, fog=0.0):
    """A drifting smoke plume from (x, y) in pixels, rising and leaning right."""
    L = length * sc.s
    x0 = int(max(0, x - size * 3))
    x1 = int(min(sc.w, x + L * wind + size * 10))
    y0 = int(max(0, y - L))
    y1 = int(min(sc.h, y + size))
    if x1 <= x0 or y1 <= y0:
        return arr
    hh, ww = y1 - y0, x1 - x0
    yy = np.arange(y0, y1, dtype=np.float32)[:, None]
    xx = np.arange(x0, x1, dtype=np.float32)[None, :]
    t = np.clip((y - yy) / L, 0, 1)
    phase = rng.uniform(0, 6.3)
    center = x + wind * L * t ** 1.5 + size * 1.2 * np.sin(t * 7.0 + phase) * t
    width = size * (0.45 + 4.5 * t)
    n = paint.fbm(ww, hh, rng, cell=max(4, int(size * 2.5)), octaves=4, persistence=0.6)
    dx = (xx - center + n * width * 0.6) / width
    dens = np.exp(-dx * dx) * (1 - t) ** 0.9 * paint.smoothstep(-0.02, 0.05, t)
    dens *= np.clip(0.6 + 0.7 * n, 0, 1.5)
    a = np.clip(dens * 0.75, 0, 0.7)[:, :, None]
    col = np.array(fogged((0.46, 0.50, 0.64), fog), np.float32)
    region = arr[y0:y1, x0:x1]
    region[:] = region * (1 - a) + col * a
    return arr


def sparkles(sc, arr, rng, count, region, mask):
    """Tiny glints on the moonlit snow."""
    x0, y0, x1, y1 = region
    for _ in range(count):
        x = rng.uniform(x0, x1) * sc.sx
        y = rng.uniform(y0, y1) * sc.sy
        m = mask[min(sc.h - 1, int(y)), min(sc.w - 1, int(x))]
        if m < 0.5:
            continue
        b = rng.uniform(0.1, 0.5) * m
        paint.glow(arr, x, y, 0.55 * sc.s, (0.85, 0.92, 1.0), b)


def street_lamp(sc, arr, x, base, h):
    surf, ctx = sc.layer()
    ctx.set_source_rgb(0.03, 0.03, 0.05)
    ctx.rectangle(x - 1.6, base - h, 3.2, h)
    ctx.fill()
    ctx.rectangle(x - 4, base - 6, 8, 6)
    ctx.fill()
    # lantern
    lw, lh = 13, 18
    ly = base - h - lh
    ctx.move_to(x - lw / 2, ly)
    ctx.line_to(x + lw / 2, ly)
    ctx.line_to(x + lw / 2 - 2, ly + lh)
    ctx.line_to(x - lw / 2 + 2, ly + lh)
    ctx.close_path()
    ctx.set_source_rgb(1.0, 0.78, 0.45)
    ctx.fill_preserve()
    ctx.set_source_rgb(0.03, 0.03, 0.05)
    ctx.set_line_width(1.4)
    ctx.stroke()
    ctx.move_to(x, ly)
    ctx.line_to(x, ly + lh)
    ctx.stroke()
    # cap with snow
    ctx.move_to(x - lw / 2 - 3, ly)
    ctx.line_to(x, ly - 8)
    ctx.line_to(x + lw / 2 + 3, ly)
    ctx.close_path()
    ctx.fill()
    ctx.move_to(x - lw / 2 - 3, ly - 0.5)
    ctx.curve_to(x - 5, ly - 10, x + 5, ly - 11, x + lw / 2 + 3, ly - 0.5)
    ctx.close_path()
    ctx.set_source_rgb(0.88, 0.91, 1.0)
    ctx.fill()
    paint.composite(arr, surf)
    gx, gy = sc.px(x, ly + lh / 2)
    paint.glow(arr, gx, gy, 9 * sc.s, WARM_HOT, 0.55)
    paint.glow(arr, gx, gy, 30 * sc.s, WARM, 0.16, tail=0.02, tail_radius=40 * sc.s)
    fx, fy = sc.px(x, base + 4)
    paint.glow(arr, fx, fy, 48 * sc.s, WARM, 0.22, aspect=2.6)


def path_and_fence(sc, arr, rng):
    """A trodden path with footprints winding up toward the church, and an
    old half-buried fence beside it."""
    # centre line of the path, from the viewer up into the village
    def centre(t):
        # cubic bezier through a gentle S
        return paint.bezier((470, 780), (560, 690), (470, 610), (515, 535), t)

    n = 80
    cs = [centre(i / n) for i in range(n + 1)]
    width = [52 * (1 - 0.86 * i / n) for i in range(n + 1)]
    surf, ctx = sc.layer()
    ctx.move_to(cs[0][0] - width[0], cs[0][1])
    for (x, y), w in zip(cs, width):
        ctx.line_to(x - w, y)
    for (x, y), w in zip(reversed(cs), reversed(width)):
        ctx.line_to(x + w, y)
    ctx.close_path()
    ctx.set_source_rgba(0.20, 0.24, 0.46, 0.40)
    ctx.fill()
    paint.composite(arr, surf, blur=3.0 * sc.s)
    # moonlit far bank of the trench
    surf, ctx = sc.layer()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(n):
        (x0, y0), (x1, y1) = cs[i], cs[i + 1]
        ctx.move_to(x0 + width[i] * 0.9, y0)
        ctx.line_to(x1 + width[i + 1] * 0.9, y1)
        ctx.set_line_width(max(0.6, width[i] * 0.2))
        ctx.set_source_rgba(0.80, 0.85, 1.0, 0.09)
        ctx.stroke()
    paint.composite(arr, surf, blur=2.5 * sc.s)
    # footprints
    surf, ctx = sc.layer()
    t = 0.02
    side = 1
    while t < 0.92:
        x, y = centre(t)
        w = 52 * (1 - 0.86 * t)
        sz = w * 0.16
        paint.ellipse(ctx, x + side * w * 0.22 + rng.uniform(-1, 1) * sz * 0.3, y, sz * 0.55, sz)
        ctx.set_source_rgba(0.14, 0.17, 0.36, 0.55)
        ctx.fill()
        side = -side
        t += 0.022 * (1 - 0.6 * t)
    paint.composite(arr, surf, blur=0.7 * sc.s)

    # fence along the left of the path, receding into the distance
    surf, ctx = sc.layer()
    posts = []
    for i in range(9):
        u = i / 8
        x = 395 - 150 * u ** 1.1 + 12 * math.sin(u * 3)
        y = 745 - 118 * u
        hgt = 52 * (1 - 0.62 * u)
        posts.append((x, y, hgt))
    wood = (0.16, 0.11, 0.09)
    for (x0, y0, h0), (x1, y1, h1) in zip(posts[:-1], posts[1:]):
        for f in (0.45, 0.8):
            ctx.move_to(x0, y0 - h0 * f)
            ctx.line_to(x1, y1 - h1 * f)
            ctx.set_line_width(max(1.0, h0 * 0.07))
            ctx.set_source_rgb(*wood)
            ctx.stroke()
            # snow ridge on the rail
            ctx.move_to(x0, y0 - h0 * f - h0 * 0.045)
            ctx.line_to(x1, y1 - h1 * f - h1 * 0.045)
            ctx.set_line_width(max(0.8, h0 * 0.05))
            ctx.set_source_rgb(0.82, 0.87, 1.0)
            ctx.stroke()
    for x, y, hgt in posts:
        pw = max(1.6, hgt * 0.11)
        ctx.rectangle(x - pw / 2, y - hgt, pw, hgt)
        g = cairo.LinearGradient(x - pw / 2, 0, x + pw / 2, 0)
        g.add_color_stop_rgb(0, 0.26, 0.19, 0.15)
        g.add_color_stop_rgb(1, 0.09, 0.06, 0.05)
        ctx.set_source(g)
        ctx.fill()
        paint.ellipse(ctx, x, y - hgt, pw * 0.85, pw * 0.55, start=math.pi, end=2 * math.pi)
        ctx.set_source_rgb(0.88, 0.92, 1.0)
        ctx.fill()
        # snow heaped around the foot of the post
        paint.ellipse(ctx, x, y, pw * 2.2, pw * 0.9, start=math.pi, end=2 * math.pi)
        ctx.set_source_rgb(0.56, 0.62, 0.84)
        ctx.fill()
    cast_shadow(sc, arr, surf, 6, 3, 0.3)
    paint.composite(arr, surf, blur=0.3 * sc.s)


ROWS = [
    # base y, house scale, haze, x positions of houses
    (436, 0.40, 0.50, [40, 118, 196, 282, 648, 722, 806, 886, 962]),
    (470, 0.52, 0.38, [-10, 92, 214, 318, 604, 700, 812, 920]),
    (516, 0.68, 0.26, [-30, 96, 252, 636, 770, 905]),
    (576, 0.86, 0.13, [26, 222, 650, 845]),
    (660, 1.10, 0.03, [96, 782]),
]
TREES = [
    [(20, 6), (262, 5), (598, 6), (760, 5), (935, 5)],
    [(58, 7), (180, 6), (290, 6), (650, 6), (880, 8), (1010, 6)],
    [(62, 9), (215, 8), (360, 9), (620, 8), (730, 8), (870, 9), (1000, 9)],
    [(190, 12), (370, 11), (615, 10), (800, 12)],
    [],
]


def cast_shadow(sc, arr, surf, dx, dy, strength):
    """Soft moon shadow of a layer's silhouette, offset to the lower right."""
    a = paint.mask_from_layer(surf)
    ox, oy = int(round(dx * sc.sx)), int(round(dy * sc.sy))
    sh = np.zeros_like(a)
    sh[oy:, ox:] = a[:a.shape[0] - oy, :a.shape[1] - ox]
    sh = paint.gaussian_blur(sh, 3.0 * sc.s)
    arr *= (1.0 - strength * sh * (1.0 - a))[:, :, None]


def render(width, height):
    rng = np.random.default_rng(1000 + 1)
    sc = Scene(width, height)
    s = sc.s
    arr = paint_sky(sc, rng)
    # faint warm dome of village light over the horizon
    paint.glow(arr, *sc.px(512, 420), 150 * s, (0.55, 0.38, 0.30), 0.06, aspect=2.8)
    mountains(sc, arr, rng)
    paint_hills(sc, arr, rng)

    ch_surf, ch_lights = church(sc, rng, 478, 440, 1.0, 0.34)
    paint.composite(arr, ch_surf, blur=0.2 * s)
    add_lights(sc, arr, ch_lights, paint.mask_from_layer(ch_surf), 0.8)

    chim = []
    prev_base = 432
    for ri, (base, hs, fog, xs) in enumerate(ROWS):
        if ri > 0:
            terrace(sc, arr, rng, prev_base + 3 * hs, fog, amp=4 + 4 * hs)
        # firs standing between and behind the houses
        surf, ctx = sc.layer()
        for tx, th in TREES[ri]:
            hh = th * 10 * rng.uniform(0.85, 1.15)
            if ri >= 2:
                spruce(ctx, rng, tx + rng.uniform(-8, 8), base - 2 * hs, hh, hh * 0.46,
                       fogged((0.035, 0.09, 0.085), fog), fogged((0.84, 0.88, 0.99), fog),
                       fogged((0.38, 0.44, 0.66), fog), density=0.8)
            else:
                fir(ctx, rng, tx + rng.uniform(-8, 8), base - 2 * hs, hh, hh * 0.44,
                    fogged((0.03, 0.075, 0.08), fog), fogged((0.84, 0.88, 0.99), fog),
                    fogged((0.42, 0.48, 0.70), fog))
        paint.composite(arr, surf, blur=max(0.0, (fog - 0.1)) * s)
        for hi, x in enumerate(xs):
            gw = 100 * hs * rng.uniform(0.85, 1.15)
            flip = x + gw / 2 > 512 if ri >= 3 else bool(rng.random() < 0.5)
            wall = [(0.22, 0.13, 0.10), (0.15, 0.14, 0.19), (0.30, 0.09, 0.08),
                    (0.24, 0.19, 0.12), (0.12, 0.16, 0.17), (0.19, 0.12, 0.12)][
                        int(rng.integers(6))]
            hou = House(x, base + rng.uniform(-3, 3) * hs, gw, gw * rng.uniform(0.5, 0.6),
                        gw * rng.uniform(0.38, 0.46), gw * rng.uniform(0.75, 1.05),
                        k=0.16 + 0.04 * rng.random(), flip=flip, wall=wall, fog=fog,
                        seed=ri * 10 + hi, chimney=rng.random() < 0.8,
                        lit_ratio=0.6 + 0.35 * (1 - fog), wreath=ri >= 3,
                        timber=rng.random() < 0.4)
            surf, lights, cm = hou.draw(sc, rng)
            cast_shadow(sc, arr, surf, 14 * hs, 5 * hs, 0.38 * (1 - fog))
            paint.composite(arr, surf, blur=max(0.0, fog - 0.3) * s)
            add_lights(sc, arr, lights, paint.mask_from_layer(surf), 0.55 + 0.5 * (1 - fog))
            chim += [(c, fog) for c in cm]
        prev_base = base

    for (cx, cy, cw), fg in chim:
        smoke(sc, arr, rng, cx, cy, cw * s * 0.8, length=110 + 190 * (1 - fg),
              wind=0.7, fog=fg)

    path_and_fence(sc, arr, rng)
    street_lamp(sc, arr, 575, 650, 84)

    # foreground snow bank and framing spruces
    surf, ctx = sc.layer()
    ctx.move_to(-10, 712)
    ctx.curve_to(150, 690, 300, 712, 430, 735)
    ctx.curve_to(520, 752, 700, 724, 820, 714)
    ctx.curve_to(900, 708, 980, 716, DW + 10, 708)
    ctx.line_to(DW + 10, DH + 10)
    ctx.line_to(-10, DH + 10)
    ctx.close_path()
    g = cairo.LinearGradient(0, 695, 0, DH)
    g.add_color_stop_rgb(0, 0.74, 0.79, 0.96)
    g.add_color_stop_rgb(0.15, 0.50, 0.56, 0.80)
    g.add_color_stop_rgb(1, 0.26, 0.31, 0.54)
    ctx.set_source(g)
    ctx.fill()
    paint.composite(arr, surf, blur=1.0 * s)
    bank = paint.mask_from_layer(surf)

    surf, ctx = sc.layer()
    spruce(ctx, rng, 34, 800, 540, 260, (0.035, 0.095, 0.085), (0.88, 0.92, 1.0),
           (0.36, 0.43, 0.66))
    spruce(ctx, rng, 1000, 790, 450, 220, (0.035, 0.095, 0.085), (0.84, 0.89, 1.0),
           (0.34, 0.41, 0.64))
    paint.composite(arr, surf, blur=0.4 * s)

    sparkles(sc, arr, rng, 900, (0, 440, DW, DH), np.clip(bank + 0.35, 0, 1))

    # falling snow: far, middle, near
    paint.falling_snow(arr, rng, int(2200 * sc.sx * sc.sy), radius=(0.45 * s, 0.95 * s),
                       alpha=0.5, streak=0.3)
    paint.falling_snow(arr, rng, int(550 * sc.sx * sc.sy), radius=(1.1 * s, 2.0 * s),
                       alpha=0.7, blur=0.5 * s, streak=0.4)
    paint.falling_snow(arr, rng, int(45 * sc.sx * sc.sy), radius=(3.5 * s, 7.5 * s),
                       alpha=0.5, blur=2.8 * s, streak=0.2)

    arr = paint.bloom(arr, threshold=0.7, sigmas=(3 * s, 12 * s, 40 * s), strength=0.3)
    paint.vignette(arr, strength=0.35, radius=0.9, softness=0.6)
    return paint.finish(arr, rng, grain=0.018, grain_size=0.7, knee=0.8, shadows=0.7)
