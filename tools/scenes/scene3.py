"""Picture 3: candles and fir branches, a close still life.

Three ivory pillar candles of different heights burn on a dark wooden table
in front of a deep burgundy-brown background with soft golden bokeh.  The
flames are layered (blue base, dark zone at the wick, white-hot core, yellow
body, orange tip, halo), the wax glows where the flame shines through it and
has melted over the rim in drips.  Fir branches lie in the foreground with
clusters of red berries and two small gold baubles catching the light.

Designed in a 1024 x 768 space and scaled to the requested size.
"""

import math

import cairo
import numpy as np

from . import paint
from .design import MirrorSphere, Scene

WAX = (0.93, 0.85, 0.70)
FLAME_BODY = (1.00, 0.66, 0.24)
FLAME_CORE = (1.00, 0.95, 0.82)
FLAME_TIP = (1.00, 0.40, 0.10)
FLAME_BLUE = (0.22, 0.38, 1.00)
CANDLE_LIGHT = (1.00, 0.62, 0.30)


class Candle:
    def __init__(self, cx, base, width, height, flame_h, lean, drips, melt, seed):
        self.cx, self.base, self.wd, self.ht = cx, base, width, height
        self.top = base - height
        self.flame_h, self.lean = flame_h, lean
        self.drips, self.melt, self.seed = drips, melt, seed
        self.ry = width * 0.13          # ellipse half-height of the top / base
        # flame centre (for lighting) in design units
        self.wick_top = self.top + self.ry * 0.1 - 6
        self.fx = cx + lean * flame_h * 0.25
        self.fy = self.wick_top - flame_h * 0.38


CANDLES = [
    Candle(372, 626, 104, 330, 86, -0.04, [(-0.62, 70, 9), (0.15, 120, 11), (0.7, 45, 8)],
           0.35, 1),
    Candle(748, 640, 92, 168, 74, 0.05, [(-0.3, 40, 8), (0.55, 85, 9)], 0.25, 3),
    Candle(566, 668, 128, 248, 92, 0.02, [(-0.75, 55, 10), (-0.1, 95, 12), (0.42, 38, 9),
                                          (0.8, 70, 10)], 0.45, 2),
]


def flame_lights():
    """(x, y, strength) of each flame in design units."""
    return [(c.fx, c.fy, 1.0) for c in CANDLES]


def light_at(xs, ys, ambient=0.08):
    """Scalar candle illumination at design coordinates (arrays ok)."""
    acc = ambient
    for fx, fy, st in flame_lights():
        d2 = ((xs - fx) ** 2 + (ys - fy) ** 2) / (260.0 ** 2)
        acc = acc + st / (1.0 + d2 * 2.2)
    return acc


# ---------------------------------------------------------------------------
# Background and table
# ---------------------------------------------------------------------------

def background(sc, rng):
    w, h, s = sc.w, sc.h, sc.s
    arr = paint.radial_gradient(w, h, *sc.px(560, 380), 720 * s, [
        (0.0, (0.23, 0.085, 0.055)), (0.35, (0.15, 0.040, 0.045)),
        (0.75, (0.075, 0.018, 0.028)), (1.0, (0.035, 0.010, 0.016))], aspect=1.25)
    # a soft draped-fabric feel in the background
    n = paint.fbm(w, h, rng, cell=int(260 * s), octaves=4, persistence=0.5)
    arr *= (1.0 + 0.12 * n)[:, :, None]
    # out-of-focus lights far behind: a garland of warm discs and a few red ones
    bk = paint.new_canvas(w, h)
    paint.bokeh(bk, rng, 16, region=(0, 0, w, h * 0.5), radius=(18 * s, 40 * s),
                colors=((1.0, 0.72, 0.36), (1.0, 0.58, 0.24), (1.0, 0.82, 0.52)),
                strength=(0.04, 0.13), rim=0.6, softness=0.10, blur=1.6 * s)
    paint.bokeh(bk, rng, 7, region=(0, 0, w, h * 0.55), radius=(30 * s, 55 * s),
                colors=((0.9, 0.22, 0.16), (0.8, 0.30, 0.12)), strength=(0.03, 0.07),
                rim=0.4, softness=0.2, blur=3.0 * s)
    paint.bokeh(bk, rng, 30, region=(0, 0, w, h * 0.5), radius=(6 * s, 13 * s),
                colors=((1.0, 0.80, 0.50),), strength=(0.04, 0.12), rim=0.3, softness=0.25,
                blur=1.2 * s)
    # fewer, dimmer discs toward the dark corners
    fall = paint.radial_gradient(w, h, *sc.px(540, 260), 650 * s,
                                 [(0, (1, 1, 1)), (1, (0.25, 0.25, 0.25))], aspect=1.3)
    arr += bk * fall
    return arr


def table(sc, arr, rng):
    """A dark polished wooden table top from just below the middle to the
    bottom, with grain, a warm pool of light and reflections of the flames."""
    w, h, s = sc.w, sc.h, sc.s
    y0 = 545
    yy = np.arange(h, dtype=np.float32)[:, None] / sc.sy
    xx = np.arange(w, dtype=np.float32)[None, :] / sc.sx
    # grain: noise stretched along x
    g = paint.fbm(max(8, w // 8), h, rng, cell=int(10 * s), octaves=4, persistence=0.6)
    g = paint.resize(g, w, h)
    g2 = paint.fbm(w, h, rng, cell=int(90 * s), octaves=3)
    wood = np.array([0.16, 0.075, 0.04], np.float32)
    shade = (0.75 + 0.22 * g + 0.1 * g2)[:, :, None]
    col = wood * shade
    lit = light_at(xx, yy)[:, :, None] * np.array([0.55, 0.30, 0.14], np.float32)
    col = col * (0.45 + lit * 1.9)
    # the far edge of the table melts into the dark background
    t = paint.smoothstep(y0 - 10, y0 + 40, yy)[:, :, None]
    arr[:] = arr * (1 - t) + col * t
    # reflections of the flames and candle bodies in the varnish
    for c in CANDLES:
        rx, ry = sc.px(c.cx, c.base + (c.base - c.fy) * 0.35)
        paint.glow(arr, rx, ry, c.wd * 0.28 * s, (0.85, 0.55, 0.30), 0.07, aspect=1.3)
        fx, fy = sc.px(c.fx, c.base + (c.base - c.fy) * 0.9)
        paint.glow(arr, fx, fy, c.flame_h * 0.6 * s, (1.0, 0.6, 0.25), 0.10, aspect=0.35)
    return arr


# ---------------------------------------------------------------------------
# Candles
# ---------------------------------------------------------------------------

def candle_shape(ctx, c, rng):
    """Outline of the wax: body, slightly uneven melted rim and drips."""
    x0, x1 = c.cx - c.wd / 2, c.cx + c.wd / 2
    ry = c.ry
    top = c.top
    ctx.move_to(x0, c.base)
    # side up to the rim; the rim undulates where the wax has slumped
    ctx.line_to(x0, top + ry * 0.2)
    n = 24
    for i in range(n + 1):
        a = math.pi + math.pi * i / n
        wob = 1.0 + c.melt * 0.5 * math.sin(i * 0.7 + c.seed) * math.sin(i * 0.31)
        ctx.line_to(c.cx + math.cos(a) * c.wd / 2, top - math.sin(a) * ry * 0.5 * wob
                    - ry * 0.15 * (1 - abs(math.cos(a))))
    ctx.line_to(x1, c.base)
    # rounded bottom edge (lower half of the base ellipse)
    ctx.save()
    ctx.translate(c.cx, c.base)
    ctx.scale(c.wd / 2, ry)
    ctx.arc(1, 0, 0, 0, 0)
    ctx.arc(0, 0, 1, 0, math.pi)
    ctx.restore()
    ctx.close_path()
    ctx.fill()
    # drips running down from the rim
    for du, length, dw in c.drips:
        x = c.cx + du * c.wd / 2
        ytop = top + ry * 0.35 * math.sqrt(max(0.0, 1 - du * du)) - 2
        # squeeze drips near the silhouette edge (cylinder foreshortening)
        dwx = dw * math.sqrt(max(0.15, 1 - du * du))
        ctx.move_to(x - dwx * 0.9, ytop)
        ctx.curve_to(x - dwx * 0.7, ytop + length * 0.4, x - dwx * 0.45, ytop + length * 0.75,
                     x - dwx * 0.6, ytop + length)
        ctx.arc_negative(x, ytop + length, dwx * 0.6, math.pi, 0)
        ctx.curve_to(x + dwx * 0.45, ytop + length * 0.75, x + dwx * 0.7, ytop + length * 0.4,
                     x + dwx * 0.9, ytop)
        ctx.close_path()
        ctx.fill()


def draw_candle(sc, arr, rng, c):
    w, h, s = sc.w, sc.h, sc.s
    surf, ctx = sc.layer()
    ctx.set_source_rgb(1, 1, 1)
    candle_shape(ctx, c, rng)
    mask = paint.mask_from_layer(surf)
    # drips alone (to give them a glossy highlight)
    dsurf, dctx = sc.layer()
    dctx.set_source_rgb(1, 1, 1)
    for du, length, dw in c.drips:
        x = c.cx + du * c.wd / 2
        ytop = c.top + c.ry * 0.35 * math.sqrt(max(0.0, 1 - du * du)) - 2
        dwx = dw * math.sqrt(max(0.15, 1 - du * du))
        dctx.move_to(x - dwx * 0.9, ytop)
        dctx.curve_to(x - dwx * 0.7, ytop + length * 0.4, x - dwx * 0.45, ytop + length * 0.75,
                      x - dwx * 0.6, ytop + length)
        dctx.arc_negative(x, ytop + length, dwx * 0.6, math.pi, 0)
        dctx.curve_to(x + dwx * 0.45, ytop + length * 0.75, x + dwx * 0.7,
                      ytop + length * 0.4, x + dwx * 0.9, ytop)
        dctx.close_path()
        dctx.fill()
    drip = paint.mask_from_layer(dsurf)

    x0 = int(max(0, (c.cx - c.wd) * sc.sx))
    x1 = int(min(w, (c.cx + c.wd) * sc.sx))
    y0 = int(max(0, (c.top - c.ry * 2) * sc.sy))
    y1 = int(min(h, (c.base + c.ry * 2) * sc.sy))
    yy = (np.arange(y0, y1, dtype=np.float32)[:, None]) / sc.sy
    xx = (np.arange(x0, x1, dtype=np.float32)[None, :]) / sc.sx
    u = np.clip((xx - c.cx) / (c.wd / 2), -1, 1)
    nz = np.sqrt(np.clip(1 - u * u, 0, 1))
    m = mask[y0:y1, x0:x1][:, :, None]
    dm = drip[y0:y1, x0:x1]
    wax = np.array(WAX, np.float32)
    # light from the other flames on the sides of the cylinder
    side = np.zeros_like(u * yy)
    for o in CANDLES:
        if o is c:
            continue
        dx = o.fx - c.cx
        dist = math.hypot(dx, o.fy - (c.top + c.base) / 2)
        k = 1.0 / (1.0 + (dist / 260.0) ** 2)
        side = side + np.clip(u * np.sign(dx) * 0.8 + nz * 0.4, 0, None) * k
    cyl = 0.30 + 0.70 * nz ** 0.8
    # subsurface glow: the flame lights the wax from inside, strongest near the top
    depth = np.clip(yy - c.top, 0, None)
    sss = np.exp(-depth / (c.wd * 0.45)) * (0.45 + 0.55 * nz) * 0.62
    sss = sss + 0.24 * np.exp(-depth / (c.wd * 1.5))
    col = wax * np.array(CANDLE_LIGHT, np.float32) * \
        (0.08 + 0.55 * side[:, :, None] * cyl[:, :, None])
    col = col + (sss[:, :, None] * np.array([1.0, 0.60, 0.30], np.float32))
    col = col * (0.45 + 0.55 * cyl[:, :, None])
    col = col * (1.0 - 0.35 * np.clip(depth / c.ht, 0, 1))[:, :, None]
    # translucent edges glow slightly orange
    col = col + (np.clip(1 - nz, 0, 1) ** 3 * np.exp(-depth / (c.wd * 0.9)))[:, :, None] * \
        np.array([0.5, 0.18, 0.05], np.float32)
    # drips: glossy, a touch brighter with a specular streak toward the nearest light
    # drips: rounded ridges of wax; emboss them so they catch light on one
    # side and shade on the other, with a small glossy streak
    db = paint.gaussian_blur(drip, 2.2 * s)
    relief = (np.roll(db, (1, 1), axis=(0, 1)) - np.roll(db, (-1, -1), axis=(0, 1)))
    relief = relief[y0:y1, x0:x1]
    col = col * (1 + 0.9 * relief[:, :, None])
    spec = np.exp(-((u + 0.35) / 0.10) ** 2) * dm
    col = col + (spec * 0.12)[:, :, None] * np.array([1.0, 0.85, 0.6], np.float32)
    # fine wax texture
    tex = paint.fbm(x1 - x0, y1 - y0, rng, cell=int(12 * s) + 2, octaves=3)
    col = col * (1 + 0.035 * tex[:, :, None])
    region = arr[y0:y1, x0:x1]
    region[:] = region * (1 - m) + col * m

    # the molten pool inside the rim, glowing from the flame
    psurf, pctx = sc.layer()
    paint.ellipse(pctx, c.cx, c.top + c.ry * 0.08, c.wd * 0.42, c.ry * 0.62)
    g = cairo.RadialGradient(c.cx, c.top, 0, c.cx, c.top, c.wd * 0.45)
    g.add_color_stop_rgba(0, 0.92, 0.64, 0.32, 1.0)
    g.add_color_stop_rgba(0.6, 0.85, 0.52, 0.24, 1.0)
    g.add_color_stop_rgba(1, 0.62, 0.33, 0.14, 1.0)
    pctx.set_source(g)
    pctx.fill()
    paint.composite(arr, psurf, blur=0.6 * s)
    # bright translucent lip of the rim
    paint.glow(arr, *sc.px(c.cx, c.top + c.ry * 0.45), c.wd * 0.3 * s, (1.0, 0.6, 0.25), 0.08,
               aspect=2.4)

    # wick with a glowing ember tip
    wsurf, wctx = sc.layer()
    wctx.set_line_cap(cairo.LINE_CAP_ROUND)
    wx, wy = c.cx, c.top + c.ry * 0.05
    wctx.move_to(wx, wy)
    wctx.curve_to(wx, wy - 6, wx + 1.5 + c.lean * 20, wy - 10, wx + 3 + c.lean * 30, wy - 13)
    wctx.set_source_rgb(0.05, 0.03, 0.02)
    wctx.set_line_width(2.6)
    wctx.stroke()
    paint.composite(arr, wsurf)
    paint.glow(arr, *sc.px(wx + 3 + c.lean * 30, wy - 13), 1.8 * s, (1.0, 0.45, 0.12), 0.9)


def draw_flame(sc, arr, c, rng):
    """Layered candle flame as additive light (numpy)."""
    s = sc.s
    H, W = c.flame_h, c.flame_h * 0.30
    bx, by = c.cx + 1, c.wick_top + 8
    x0 = int(max(0, (bx - W * 3) * sc.sx))
    x1 = int(min(sc.w, (bx + W * 3) * sc.sx))
    y0 = int(max(0, (by - H * 1.35) * sc.sy))
    y1 = int(min(sc.h, (by + H * 0.25) * sc.sy))
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] / sc.sy
    xx = np.arange(x0, x1, dtype=np.float32)[None, :] / sc.sx
    v = (by - yy) / H                                   # 0 at base, 1 at tip
    sv = np.clip(v, 0, 1)
    u = (xx - bx - c.lean * H * sv ** 2) / W
    # teardrop half-width profile: round base, widest low, drawn-out tip
    pw = 1.25 * np.sqrt(np.clip(sv * (1 - sv), 0, None)) * np.clip(1 - sv, 0, 1) ** 0.35
    pw = np.maximum(pw, 1e-3)
    f = np.abs(u) / pw
    valid = (v > -0.02) & (v < 1.02)
    inside = (1 - paint.smoothstep(0.72, 1.08, f)) * valid
    # brightness along the height: rises quickly, fades toward the tip
    along = paint.smoothstep(0.05, 0.24, v) * (1 - 0.75 * paint.smoothstep(0.45, 1.0, v))
    body = inside * along
    # tip turns orange
    tipmix = paint.smoothstep(0.35, 0.95, v)[..., None]
    bodycol = np.array(FLAME_BODY, np.float32) * (1 - tipmix) + np.array(FLAME_TIP,
                                                                          np.float32) * tipmix
    em = body[..., None] * bodycol * 1.25
    # white-hot core in the lower-middle part
    fc = np.abs(u) / (pw * 0.6)
    core = (1 - paint.smoothstep(0.4, 1.0, fc)) * paint.smoothstep(0.10, 0.22, v) * \
        (1 - paint.smoothstep(0.38, 0.7, v)) * valid
    # dark, cooler zone just around the wick
    dark = np.exp(-((v - 0.08) / 0.07) ** 2) * np.exp(-(u / 0.35) ** 2)
    em = em + core[..., None] * np.array(FLAME_CORE, np.float32) * 1.3
    em = em * (1 - 0.55 * dark[..., None])
    # blue base: a thin luminous cup at the bottom edges
    blue = np.exp(-((v - 0.07) / 0.08) ** 2) * paint.smoothstep(0.1, 0.7, f) * \
        (1 - paint.smoothstep(0.95, 1.3, f))
    em = em * (1 - 0.5 * blue[..., None]) + blue[..., None] * np.array(FLAME_BLUE,
                                                                           np.float32) * 0.9
    # faint outer envelope
    env = (1 - paint.smoothstep(1.0, 1.7, f)) * paint.smoothstep(0.9, 1.0, f) * valid * \
        paint.smoothstep(0.05, 0.3, v) * (1 - paint.smoothstep(0.6, 1.05, v))
    em = em + env[..., None] * np.array([1.0, 0.45, 0.12], np.float32) * 0.25
    em = paint.gaussian_blur(em, 0.6 * s)
    arr[y0:y1, x0:x1] += em
    # glow around the flame
    gx, gy = sc.px(bx + c.lean * H * 0.1, by - H * 0.35)
    paint.glow(arr, gx, gy, H * 0.4 * s, (1.0, 0.70, 0.38), 0.16)
    paint.glow(arr, gx, gy, H * 1.2 * s, (1.0, 0.52, 0.22), 0.08, tail=0.02,
               tail_radius=H * 1.6 * s)


# ---------------------------------------------------------------------------
# Fir branches, berries, baubles
# ---------------------------------------------------------------------------

def fir_branch(ctx, rng, p0, p1, p2, p3, needle=28.0, spacing=2.6, twigs=4, light=1.0,
               level=0):
    """A fir branch: a woody stem with two flat rows of needles angled forward,
    and a few side twigs.  Needles are coloured by the candlelight falling on
    them, with a warm highlight along one edge."""
    n = max(8, int(math.hypot(p3[0] - p0[0], p3[1] - p0[1]) / spacing))
    pts = [paint.bezier(p0, p1, p2, p3, i / n) for i in range(n + 1)]
    # stem
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(n):
        t = i / n
        ctx.set_line_width(max(0.8, (4.0 if level == 0 else 2.4) * (1 - 0.6 * t)))
        lv = light_at(pts[i][0], pts[i][1]) * light
        ctx.set_source_rgb(0.10 + 0.20 * lv, 0.06 + 0.09 * lv, 0.03 + 0.04 * lv)
        ctx.move_to(*pts[i])
        ctx.line_to(*pts[i + 1])
        ctx.stroke()
    # needles
    for i in range(1, n + 1):
        t = i / n
        x, y = pts[i]
        dx = pts[i][0] - pts[i - 1][0]
        dy = pts[i][1] - pts[i - 1][1]
        ang = math.atan2(dy, dx)
        lv = float(light_at(x, y)) * light
        ln_base = needle * (0.55 + 0.45 * math.sin(math.pi * min(1.0, t * 1.15 + 0.1)))
        for side in (-1, 1):
            for _ in range(1 if rng.random() < 0.6 else 2):
                a = ang + side * rng.uniform(0.65, 1.15)
                ln = ln_base * rng.uniform(0.8, 1.1)
                ex = x + math.cos(a) * ln
                ey = y + math.sin(a) * ln
                # slight curve toward the branch tip
                cx_ = x + math.cos(a - side * 0.12) * ln * 0.55
                cy_ = y + math.sin(a - side * 0.12) * ln * 0.55
                # needles facing up catch more light
                face = 0.6 + 0.4 * (-math.sin(a))
                k = lv * face * rng.uniform(0.75, 1.2)
                r_ = 0.025 + 0.30 * k
                g_ = 0.070 + 0.36 * k
                b_ = 0.035 + 0.10 * k
                ctx.set_source_rgb(min(1, r_), min(1, g_), min(1, b_))
                ctx.set_line_width(2.3 if level == 0 else 1.9)
                ctx.move_to(x, y)
                ctx.curve_to(cx_, cy_, cx_, cy_, ex, ey)
                ctx.stroke()
                if k > 0.35:
                    ctx.set_source_rgba(0.75, 0.62, 0.32, min(0.7, (k - 0.35) * 0.8))
                    ctx.set_line_width(0.7)
                    ctx.move_to(x + 0.6, y - 0.6)
                    ctx.curve_to(cx_ + 0.6, cy_ - 0.6, cx_ + 0.6, cy_ - 0.6, ex, ey)
                    ctx.stroke()
    # side twigs
    if level == 0:
        for k in range(twigs):
            t = 0.2 + 0.65 * (k + rng.uniform(-0.2, 0.2)) / max(1, twigs - 1 if twigs > 1 else 1)
            t = min(0.92, max(0.1, t))
            i = int(t * n)
            x, y = pts[i]
            dx = pts[min(n, i + 1)][0] - pts[max(0, i - 1)][0]
            dy = pts[min(n, i + 1)][1] - pts[max(0, i - 1)][1]
            ang = math.atan2(dy, dx) + (1 if k % 2 else -1) * rng.uniform(0.5, 0.8)
            L = math.hypot(p3[0] - p0[0], p3[1] - p0[1]) * rng.uniform(0.25, 0.4) * (1.1 - t * 0.5)
            q3 = (x + math.cos(ang) * L, y + math.sin(ang) * L)
            q1 = (x + math.cos(ang) * L * 0.33, y + math.sin(ang) * L * 0.33)
            q2 = (x + math.cos(ang + 0.1) * L * 0.66, y + math.sin(ang + 0.1) * L * 0.66)
            fir_branch(ctx, rng, (x, y), q1, q2, q3, needle * 0.8, spacing, 0, light, 1)


def berries(ctx, rng, cx, cy, n, r):
    """A cluster of glossy red berries with tiny stems and candle highlights."""
    pos = []
    for i in range(n):
        a = rng.uniform(0, 2 * math.pi)
        d = r * 1.3 * math.sqrt(rng.random()) if i else 0
        pos.append((cx + math.cos(a) * d, cy + math.sin(a) * d * 0.8, r * rng.uniform(0.8, 1.1)))
    pos.sort(key=lambda p: p[1])
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(0.18, 0.10, 0.05)
    for x, y, rr in pos:
        ctx.move_to(x, y - rr)
        ctx.line_to(cx + rng.uniform(-3, 3), cy - r * 2.2)
        ctx.stroke()
    for x, y, rr in pos:
        # find the brightest flame to place the reflection
        best = max(flame_lights(), key=lambda f: 1.0 / (1 + ((f[0] - x) ** 2 + (f[1] - y) ** 2)))
        dx, dy = best[0] - x, best[1] - y
        d = math.hypot(dx, dy)
        hx, hy = x + dx / d * rr * 0.45, y + dy / d * rr * 0.45
        lv = float(light_at(x, y))
        g = cairo.RadialGradient(hx, hy, rr * 0.1, x, y, rr)
        g.add_color_stop_rgb(0, min(1, 0.75 + 0.3 * lv), 0.10 + 0.05 * lv, 0.07)
        g.add_color_stop_rgb(0.6, 0.45 + 0.2 * lv, 0.03, 0.04)
        g.add_color_stop_rgb(1, 0.12, 0.01, 0.02)
        ctx.arc(x, y, rr, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
        # specular glint
        ctx.arc(hx, hy, rr * 0.18, 0, 2 * math.pi)
        ctx.set_source_rgba(1.0, 0.9, 0.75, min(1.0, 0.5 + 0.5 * lv))
        ctx.fill()
        # dark calyx spot
        ctx.arc(x - (hx - x) * 0.8, y - (hy - y) * 0.8, rr * 0.12, 0, 2 * math.pi)
        ctx.set_source_rgba(0.05, 0.01, 0.01, 0.8)
        ctx.fill()


def pine_cone(ctx, rng, cx, cy, length, width, angle):
    """A pine cone lying on its side: woody scales set in a spiral
    (golden-angle phyllotaxis), drawn back to front, each a rounded shield
    with a lit upper edge and a dark gap beneath."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.save()
    ctx.scale(length * 0.5, width * 0.45)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgb(0.04, 0.02, 0.012)
    ctx.fill()
    lv = float(light_at(cx, cy))
    n = 80
    golden = math.pi * (3 - math.sqrt(5))
    scales = []
    for k in range(n):
        t = (k + 0.5) / n
        phase = k * golden
        z = math.cos(phase)
        if z < -0.15:
            continue
        half = width / 2 * math.sin(math.pi * (0.08 + 0.86 * t)) ** 0.8
        x = -length / 2 + t * length
        y = half * math.sin(phase)
        scales.append((z, x, y, half, t))
    scales.sort(key=lambda q: q[0])
    for z, x, y, half, t in scales:
        sw = length / 6.0 * (0.45 + 0.6 * half / (width / 2))
        sh = sw * 0.9 * (0.35 + 0.65 * max(0.0, z))
        ctx.save()
        ctx.translate(x, y)
        ctx.move_to(sw * 0.55, 0)
        ctx.curve_to(sw * 0.2, -sh * 0.7, -sw * 0.45, -sh * 0.6, -sw * 0.55, 0)
        ctx.curve_to(-sw * 0.45, sh * 0.6, sw * 0.2, sh * 0.7, sw * 0.55, 0)
        ctx.close_path()
        k = (0.35 + 0.65 * max(0.0, z)) * (0.6 + lv)
        g = cairo.LinearGradient(0, -sh * 0.6, 0, sh * 0.6)
        g.add_color_stop_rgb(0, min(1, 0.42 * k), min(1, 0.24 * k), min(1, 0.11 * k))
        g.add_color_stop_rgb(0.55, 0.22 * k, 0.11 * k, 0.05 * k)
        g.add_color_stop_rgb(1, 0.07, 0.035, 0.02)
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.02, 0.01, 0.005, 0.9)
        ctx.set_line_width(0.9)
        ctx.stroke()
        # the small umbo at the tip of each scale
        ctx.arc(sw * 0.28, -sh * 0.05, max(0.6, sw * 0.06), 0, 2 * math.pi)
        ctx.set_source_rgba(0.55 * k, 0.36 * k, 0.18 * k, 0.8)
        ctx.fill()
        ctx.restore()
    ctx.restore()


def bauble(sc, arr, rng, cx, cy, r):
    """A small gold glass ball with a metal cap.  Shaded in numpy as a mirror
    sphere reflecting a simple model of the room: dark burgundy above, the
    warm band of candlelight at the horizon (with the flames themselves as
    hot spots), the wooden table below."""
    ball = MirrorSphere(sc, cx, cy, r)
    nx, ny, nz = ball.nx, ball.ny, ball.nz
    rx, ry, rz = ball.rx, ball.ry, ball.rz
    up = -ry
    env = np.zeros(nx.shape + (3,), np.float32)
    sky = np.array([0.15, 0.09, 0.06], np.float32)
    band = np.array([0.50, 0.36, 0.20], np.float32)
    tablec = np.array([0.36, 0.21, 0.11], np.float32)
    hb = np.exp(-((up - 0.05) / 0.25) ** 2)[..., None]
    env = sky * paint.smoothstep(-0.1, 0.6, up)[..., None] + \
        tablec * paint.smoothstep(0.05, -0.5, up)[..., None] + band * hb
    # the glowing candle bodies appear as bright patches in the mirror
    for cd in CANDLES:
        dx, dy, dz = cd.cx - cx, (cd.top + cd.base) / 2 - cy, 260.0
        dl = math.sqrt(dx * dx + dy * dy + dz * dz)
        ax = np.arctan2(rx, rz) - math.atan2(dx, dz)
        ay = np.arctan2(ry, np.sqrt(rx * rx + rz * rz)) - math.atan2(dy, math.hypot(dx, dz))
        wx = cd.wd / dl * 0.5
        wy = cd.ht / dl * 0.5
        patch = np.exp(-(ax / wx) ** 4) * np.exp(-(ay / wy) ** 4)
        env = env + patch[..., None] * np.array([0.95, 0.62, 0.32], np.float32)
    spec = np.zeros_like(nx * ny)
    for fx, fy, st in flame_lights():
        lx, ly, lz = fx - cx, fy - cy, 260.0
        ln = math.sqrt(lx * lx + ly * ly + lz * lz)
        lx, ly, lz = lx / ln, ly / ln, lz / ln
        dot = np.clip(rx * lx + ry * ly + rz * lz, 0, 1)
        spec += dot ** 900 * 6.0 + dot ** 60 * 0.35
    gold = np.array([1.0, 0.80, 0.42], np.float32)
    fres = (0.55 + 0.45 * (1 - nz) ** 2)[..., None]
    lam = np.zeros_like(nx * ny)
    for fx, fy, st in flame_lights():
        lx, ly, lz = fx - cx, fy - cy, 200.0
        ln = math.sqrt(lx * lx + ly * ly + lz * lz)
        lam += np.clip((nx * lx + ny * ly + nz * lz) / ln, 0, 1) * float(light_at(fx, fy) * 0 + 1) \
            / (1 + (ln / 380.0) ** 2)
    col = env * gold * 1.5 * fres + lam[..., None] * gold * 0.5 + \
        spec[..., None] * np.array([1.0, 0.85, 0.6], np.float32)
    # thin glass: a slight darkening at the very rim
    col *= (0.75 + 0.25 * paint.smoothstep(0.0, 0.25, nz))[..., None]
    ball.blend_into(arr, col)

    surf, ctx = sc.layer()
    cw, ch, top = paint.bauble_cap(ctx, cx, cy, r, (0.40, 0.26), 0.55,
                                   (0.30, 0.22, 0.12), (0.95, 0.80, 0.52), (0.20, 0.14, 0.08))
    ctx.set_source_rgba(0.1, 0.06, 0.03, 0.6)
    ctx.set_line_width(0.8)
    for k in range(1, 4):
        ctx.move_to(cx - cw / 2, top + ch * k / 4)
        ctx.line_to(cx + cw / 2, top + ch * k / 4)
    ctx.stroke()
    ctx.set_line_width(1.6)
    ctx.set_source_rgb(0.60, 0.48, 0.30)
    ctx.arc(cx, cy - r - ch * 0.6, r * 0.12, math.pi, 2 * math.pi)
    ctx.stroke()
    paint.composite(arr, surf)


# ---------------------------------------------------------------------------

def render(width, height):
    rng = np.random.default_rng(3000 + 1)
    sc = Scene(width, height)
    s = sc.s
    arr = background(sc, rng)
    table(sc, arr, rng)

    # a fir branch lying behind the candles, out of focus
    surf, ctx = sc.layer()
    fir_branch(ctx, rng, (-40, 560), (120, 520), (250, 545), (330, 585), needle=26,
               twigs=3, light=0.8)
    fir_branch(ctx, rng, (1070, 600), (960, 560), (860, 575), (800, 610), needle=24,
               twigs=3, light=0.8)
    paint.composite(arr, surf, blur=3.5 * s)

    # candles, back to front
    for c in CANDLES:
        # soft contact shadow / warm light pool on the table
        paint.glow(arr, *sc.px(c.cx, c.base + 4), c.wd * 0.7 * s, (0.30, 0.14, 0.06), 0.25,
                   aspect=2.2)
        draw_candle(sc, arr, rng, c)
    for c in CANDLES:
        draw_flame(sc, arr, c, rng)

    # foreground branches (in focus), berries and baubles
    surf, ctx = sc.layer()
    fir_branch(ctx, rng, (-30, 735), (150, 630), (330, 640), (480, 690), needle=40,
               twigs=5, light=1.0)
    fir_branch(ctx, rng, (1060, 745), (930, 650), (770, 665), (650, 705), needle=40,
               twigs=5, light=1.0)
    fir_branch(ctx, rng, (290, 810), (420, 735), (540, 735), (640, 765), needle=36,
               twigs=3, light=1.0)
    fir_branch(ctx, rng, (600, 800), (560, 740), (500, 690), (440, 668), needle=30,
               twigs=2, light=1.0)
    pine_cone(ctx, rng, 985, 628, 120, 62, -0.35)
    pine_cone(ctx, rng, 70, 600, 100, 52, 0.5)
    berries(ctx, rng, 470, 688, 6, 12)
    berries(ctx, rng, 262, 640, 5, 11)
    berries(ctx, rng, 676, 708, 6, 12)
    berries(ctx, rng, 915, 668, 4, 11)
    cast = paint.mask_from_layer(surf, blur=8 * s)
    arr *= (1 - 0.45 * np.roll(cast, int(6 * sc.sy), axis=0))[:, :, None]
    paint.composite(arr, surf)
    bauble(sc, arr, rng, 165, 690, 44)
    bauble(sc, arr, rng, 835, 714, 36)

    # a very close branch tip in the lower-left corner, strongly blurred
    surf, ctx = sc.layer()
    fir_branch(ctx, rng, (-80, 690), (0, 720), (60, 760), (120, 830), needle=46, twigs=1,
               light=0.5)
    paint.composite(arr, surf, blur=7 * s)

    arr = paint.bloom(arr, threshold=0.75, sigmas=(3 * s, 14 * s, 50 * s), strength=0.3)
    arr = paint.desaturate_highlights(arr, start=0.9, amount=0.5)
    paint.vignette(arr, strength=0.45, radius=0.85, softness=0.65)
    return paint.finish(arr, rng, grain=0.009, grain_size=0.65, knee=0.78, shadows=0.8)
