"""Picture 2: fireworks over the roofs.

A near-black violet sky full of firework bursts in magenta, gold and cyan:
glowing sparks with falling trails, a golden willow, a rising rocket, drifting
smoke lit from inside by the bursts, and below a dark roofline of the old town
with a few lit windows, the snow on roofs and street catching the coloured
light.

Designed in a 1024 x 768 space and scaled to the requested size.
"""

import math

import cairo
import numpy as np

from . import paint
from .design import DW, DH, Scene

MAGENTA = (1.00, 0.22, 0.72)
GOLD = (1.00, 0.70, 0.26)
CYAN = (0.25, 0.85, 1.00)
WHITE_HOT = (1.00, 0.95, 0.88)
WARM = (1.00, 0.60, 0.24)


# ---------------------------------------------------------------------------
# Fireworks
# ---------------------------------------------------------------------------

class Burst:
    """One firework shell.

    kind: 'peony' (short trails, bright heads), 'chrys' (long trails from the
    centre), 'willow' (long drooping golden trails), 'ring' (flat ring).
    age: 0..1 how far the shell has evolved (the moment of the photo).
    """

    def __init__(self, x, y, radius, color, kind, n, age, intensity=1.0, inner=None,
                 gravity=None, tilt=0.0):
        self.x, self.y, self.r = x, y, radius
        self.color, self.kind, self.n = color, kind, n
        self.age, self.intensity, self.inner = age, intensity, inner
        self.gravity = gravity if gravity is not None else {
            'peony': 0.22, 'chrys': 0.28, 'willow': 0.95, 'ring': 0.15}[kind]
        self.tilt = tilt


def _expand(tau):
    k = 3.5
    return (1 - np.exp(-k * tau)) / (1 - math.exp(-k))


def draw_burst(sc, rng, b, color_layer, hot_layer, heads):
    """Trails go on ``color_layer`` (a cairo context with ADD operator), hot
    cores on ``hot_layer``; spark heads are collected for numpy glows."""
    ctx = color_layer
    hctx = hot_layer
    trail = {'peony': 0.35, 'chrys': 0.85, 'willow': 1.0, 'ring': 0.3}[b.kind]
    width = {'peony': 1.5, 'chrys': 1.2, 'willow': 1.1, 'ring': 1.4}[b.kind]
    for i in range(b.n):
        if b.kind == 'ring':
            phi = 2 * math.pi * i / b.n + rng.uniform(-0.02, 0.02)
            d = np.array([math.cos(phi), math.sin(phi) * 0.45])
            c, s_ = math.cos(b.tilt), math.sin(b.tilt)
            d = np.array([c * d[0] - s_ * d[1], s_ * d[0] + c * d[1]])
        else:
            z = rng.uniform(-1, 1)
            phi = rng.uniform(0, 2 * math.pi)
            rr = math.sqrt(1 - z * z)
            d = np.array([rr * math.cos(phi), rr * math.sin(phi)])
        speed = b.r * rng.uniform(0.9, 1.06)
        age = b.age * rng.uniform(0.96, 1.02)
        t0 = max(0.0, age - trail * rng.uniform(0.8, 1.1))
        m = 18 if b.kind in ('willow', 'chrys') else 10
        taus = np.linspace(t0, age, m)
        e = _expand(taus)
        g = b.gravity * b.r * taus ** 2
        xs = b.x + d[0] * speed * e
        ys = b.y + d[1] * speed * e + g
        fade = (1.0 - 0.65 * b.age) if b.kind != 'willow' else (1.05 - 0.35 * b.age)
        col = b.color
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for k in range(m - 1):
            f = (k + 1) / (m - 1)
            a = fade * f ** (1.6 if b.kind != 'willow' else 0.9)
            if b.kind == 'willow':
                # willow trails shimmer: break them into glittering dashes
                a *= 0.55 + 0.45 * rng.random()
            ctx.set_source_rgba(col[0], col[1], col[2], min(1.0, a * 0.85))
            ctx.set_line_width(width * (0.35 + 0.65 * f))
            ctx.move_to(xs[k], ys[k])
            ctx.line_to(xs[k + 1], ys[k + 1])
            ctx.stroke()
            if f > 0.55:
                hctx.set_source_rgba(1, 1, 1, min(1.0, a * 0.5 * (f - 0.5) * 2))
                hctx.set_line_width(width * 0.35 * f)
                hctx.move_to(xs[k], ys[k])
                hctx.line_to(xs[k + 1], ys[k + 1])
                hctx.stroke()
        hx, hy = xs[-1], ys[-1]
        if b.kind != 'willow' or rng.random() < 0.5:
            heads.append((hx, hy, col, fade * b.intensity * rng.uniform(0.6, 1.0),
                          1.0 if b.kind != 'willow' else 0.7))
        # crackle: tiny white glitter around the heads of some stars
        if b.kind in ('peony', 'chrys') and rng.random() < 0.25:
            for _ in range(3):
                heads.append((hx + rng.normal(0, 5), hy + rng.normal(0, 5), WHITE_HOT,
                              0.5 * fade * b.intensity, 0.45))
        if b.kind == 'willow':
            # glitter sprinkled along the trail
            for _ in range(2):
                k = int(rng.integers(2, m))
                heads.append((xs[k] + rng.normal(0, 1.5), ys[k] + rng.normal(0, 1.5),
                              (1.0, 0.85, 0.55), 0.45 * rng.random() * b.intensity, 0.5))
    if b.inner is not None:
        icol, ifrac, n_in = b.inner
        inner = Burst(b.x, b.y, b.r * ifrac, icol, 'peony', n_in, min(1.0, b.age * 1.1),
                      b.intensity * 0.9)
        draw_burst(sc, rng, inner, ctx, hctx, heads)


def rocket(ctx, hctx, rng, heads, x0, y0, x1, y1, color):
    """A rising shell: a thin wavering gold streak with sparks falling off."""
    n = 40
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    pts = []
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t + 2.5 * math.sin(t * 11)
        y = y0 + (y1 - y0) * (1 - (1 - t) ** 1.3)
        pts.append((x, y))
    for i in range(n):
        f = (i + 1) / n
        ctx.set_source_rgba(color[0], color[1], color[2], 0.9 * f ** 2)
        ctx.set_line_width(0.5 + 1.6 * f)
        ctx.move_to(*pts[i])
        ctx.line_to(*pts[i + 1])
        ctx.stroke()
        if rng.random() < 0.5 * f:
            sx, sy = pts[i]
            heads.append((sx + rng.normal(0, 3), sy + rng.normal(0, 2) + 6 * (1 - f),
                          color, 0.25 * f, 0.5))
    heads.append((pts[-1][0], pts[-1][1], WHITE_HOT, 1.0, 1.4))


def fireworks(sc, rng):
    """Returns (emission HDR array, list of light sources for the scene)."""
    bursts = [
        Burst(560, 228, 205, GOLD, 'willow', 240, 0.88, 1.0, gravity=0.8),
        Burst(262, 190, 160, MAGENTA, 'chrys', 260, 0.78, 1.1, inner=(WHITE_HOT, 0.38, 60)),
        Burst(820, 160, 132, CYAN, 'peony', 190, 0.72, 1.1, inner=(MAGENTA, 0.45, 50)),
        Burst(880, 395, 78, GOLD, 'peony', 110, 0.85, 0.8),
        Burst(118, 372, 100, CYAN, 'chrys', 150, 0.97, 0.55),
        Burst(420, 70, 90, MAGENTA, 'peony', 120, 0.95, 0.55),
        Burst(700, 430, 64, MAGENTA, 'chrys', 90, 0.6, 0.9),
    ]
    # colour trails (additive) and white-hot cores are drawn on separate layers
    csurf, cctx = sc.layer()
    cctx.set_operator(cairo.OPERATOR_ADD)
    hsurf, hctx = sc.layer()
    hctx.set_operator(cairo.OPERATOR_ADD)
    heads = []
    for b in bursts:
        draw_burst(sc, rng, b, cctx, hctx, heads)
    rocket(cctx, hctx, rng, heads, 365, 560, 395, 330, GOLD)
    rocket(cctx, hctx, rng, heads, 640, 560, 668, 452, (1.0, 0.55, 0.8))
    crgb, _ = paint.layer_rgba(csurf)
    hrgb, _ = paint.layer_rgba(hsurf)
    em = crgb * 1.4 + hrgb * 0.9
    for hx, hy, col, a, size in heads:
        x, y = sc.px(hx, hy)
        r = size * sc.s
        paint.glow(em, x, y, 0.9 * r, WHITE_HOT, 1.3 * a)
        paint.glow(em, x, y, 2.4 * r, col, 0.55 * a)
    # a soft flash at each shell's centre
    for b in bursts:
        x, y = sc.px(b.x, b.y)
        paint.glow(em, x, y, b.r * 0.45 * sc.s, b.color, 0.10 * b.intensity * (1 - b.age * 0.6))
    lights = [(b.x, b.y, b.r, b.color, b.intensity * (1.1 - 0.5 * b.age) * (b.r / 150.0))
              for b in bursts]
    return em, lights


def light_field(sc, lights, scale=1.0, yweight=1.0):
    """Colour of the light falling on a point from all bursts (H, W, 3).
    ``yweight`` < 1 lets horizontal distance dominate, so that things far
    below take the colour of the burst most nearly above them."""
    acc = np.zeros((sc.h, sc.w, 3), np.float32)
    yy = np.arange(sc.h, dtype=np.float32)[:, None] / sc.sy
    xx = np.arange(sc.w, dtype=np.float32)[None, :] / sc.sx
    for x, y, r, col, inten in lights:
        d2 = ((xx - x) ** 2 + ((yy - y) * yweight) ** 2) / (r * r * scale * scale)
        acc += (inten / (1.0 + d2))[:, :, None] * np.asarray(col, np.float32)
    return acc


# ---------------------------------------------------------------------------
# Town silhouette
# ---------------------------------------------------------------------------

def roofline(sc, rng, base, hmin, hmax, seed_x=0.0, tower=None, chimneys=0.6,
             planes=False):
    """Build a row of houses as (building_path_fn, snow_path_fn, windows).

    Returns a list of buildings; each is a dict with outline points, snow
    polylines and window rectangles in design units.
    """
    out = []
    x = -30 + seed_x
    while x < DW + 30:
        w = rng.uniform(55, 120)
        hw = rng.uniform(hmin, hmax)
        kinds = ['gable', 'side', 'side', 'side', 'step'] if planes else \
            ['gable', 'gable', 'side', 'flat', 'step']
        kind = rng.choice(kinds)
        top = base - hw
        pts = [(x, base), (x, top)]
        snow = []
        if kind == 'gable':
            rise = w * rng.uniform(0.35, 0.55)
            pts += [(x + w / 2, top - rise), (x + w, top)]
            snow.append([(x - 2, top + 2), (x + w / 2, top - rise), (x + w + 2, top + 2)])
        elif kind == 'side':
            rise = rng.uniform(18, 32)
            inset = rise * 0.9
            if planes:
                # seen from a little above: the whole snowy roof plane shows
                rise = rng.uniform(24, 40)
                inset = rise * 0.5
            pts += [(x + inset, top - rise), (x + w - inset, top - rise), (x + w, top)]
            if planes:
                snow.append({'poly': [(x - 3, top + 3), (x + inset, top - rise),
                                      (x + w - inset, top - rise), (x + w + 3, top + 3)]})
                snow.append([(x - 3, top + 3), (x + w + 3, top + 3)])
            snow.append([(x - 2, top + 2), (x + inset, top - rise), (x + w - inset, top - rise),
                         (x + w + 2, top + 2)])
        elif kind == 'step':
            # stepped gable, old merchant house
            rise = w * 0.6
            steps = 4
            for k in range(steps):
                u0 = k / steps
                pts += [(x + w / 2 * u0, top - rise * u0),
                        (x + w / 2 * u0, top - rise * (k + 1) / steps)]
            pts += [(x + w / 2 - 6, top - rise), (x + w / 2 + 6, top - rise)]
            for k in range(steps - 1, -1, -1):
                u0 = k / steps
                pts += [(x + w - w / 2 * u0, top - rise * (k + 1) / steps),
                        (x + w - w / 2 * u0, top - rise * u0)]
            pts.append((x + w, top))
            for k in range(steps):
                u0 = k / steps
                yk = top - rise * (k + 1) / steps
                snow.append([(x + w / 2 * u0 - 1, yk), (x + w / 2 * (k + 1) / steps + 1, yk)])
                snow.append([(x + w - w / 2 * (k + 1) / steps - 1, yk),
                             (x + w - w / 2 * u0 + 1, yk)])
        else:
            pts += [(x + w, top)]
            snow.append([(x - 1, top), (x + w + 1, top)])
        pts.append((x + w, base))
        chim = []
        if rng.random() < chimneys:
            cx = x + w * rng.uniform(0.2, 0.75)
            cw = rng.uniform(7, 12)
            # chimney top well above the roof line at that x
            ctop = top - (w * 0.45 if kind == 'gable' else 25) * rng.uniform(0.6, 0.9)
            chim.append((cx, ctop, cw))
            snow.append([(cx - cw / 2 - 1, ctop), (cx + cw / 2 + 1, ctop)])
        wins = []
        rows = max(1, int((hw - 10) / 26))
        cols = max(1, int(w / 24))
        for r_ in range(rows):
            for c_ in range(cols):
                if rng.random() < 0.22:
                    wx = x + (c_ + 0.5) * w / cols - 4.5
                    wy = top + 10 + r_ * 26
                    if wy + 12 < base - 4:
                        wins.append((wx, wy, 9, 12, rng.uniform(0.6, 1.0)))
        out.append(dict(pts=pts, snow=snow, chim=chim, wins=wins))
        x += w + rng.uniform(-6, 4)
    if tower is not None:
        tx, tw, th = tower
        top = base - th
        pts = [(tx, base), (tx, top), (tx + tw / 2, top - th * 0.55), (tx + tw, top),
               (tx + tw, base)]
        snow = [[(tx - 2, top + 1), (tx + tw / 2, top - th * 0.55), (tx + tw + 2, top + 1)],
                [(tx - 3, top + th * 0.35), (tx + tw + 3, top + th * 0.35)]]
        wins = [(tx + tw / 2 - 4, top + 14, 8, 15, 1.0)]
        out.append(dict(pts=pts, snow=snow, chim=[], wins=wins,
                        spire=(tx + tw / 2, top - th * 0.55)))
    return out


def snow_cap(ctx, line, thick, rng):
    """Path of a lumpy snow cap lying on a polyline: a rounded top crust and
    a sagging, uneven underside with the odd small drip."""
    pts = []
    for (x0, y0), (x1, y1) in zip(line[:-1], line[1:]):
        seg = math.hypot(x1 - x0, y1 - y0)
        n = max(1, int(seg / 3.0))
        for k in range(n):
            u = k / n
            pts.append((x0 + (x1 - x0) * u, y0 + (y1 - y0) * u, x1 - x0, y1 - y0, seg))
    x1, y1 = line[-1]
    pts.append((x1, y1, pts[-1][2], pts[-1][3], pts[-1][4]))
    top, bot = [], []
    ph = rng.uniform(0, 6.3)
    for i, (x, y, dx, dy, seg) in enumerate(pts):
        nx, ny = dy / max(seg, 1e-6), -dx / max(seg, 1e-6)
        if ny > 0:
            nx, ny = -nx, -ny
        # flatter surfaces hold more snow than steep slopes
        flat = abs(dx) / max(seg, 1e-6)
        t = thick * (0.45 + 0.55 * flat)
        end = min(1.0, i / 2.5, (len(pts) - 1 - i) / 2.5)
        lump = 0.8 + 0.25 * math.sin(i * 0.9 + ph) + 0.15 * rng.random()
        top.append((x + nx * t * 0.55 * end, y + ny * t * 0.55 * end))
        sag = t * (0.45 * lump) * end
        if flat > 0.8 and rng.random() < 0.06:
            sag += t * rng.uniform(0.6, 1.4)
        bot.append((x - nx * sag, y - ny * sag))
    paint.polygon(ctx, top + bot[::-1])


def draw_town(sc, arr, rng, buildings, body, light, snow_gain, win_gain, haze=0.0,
              snow_w=2.2):
    """Draw one row of buildings: dark silhouettes, snow edges tinted by the
    firework light field, warm windows with glow."""
    surf, ctx = sc.layer()
    for b in buildings:
        ctx.move_to(*b['pts'][0])
        for p in b['pts'][1:]:
            ctx.line_to(*p)
        ctx.close_path()
        ctx.set_source_rgb(*body)
        ctx.fill()
        for cx, ctop, cw in b['chim']:
            ctx.rectangle(cx - cw / 2, ctop, cw, 60)
            ctx.fill()
            ctx.rectangle(cx - cw / 2 - 1.5, ctop - 1, cw + 3, 3)
            ctx.fill()
        if 'spire' in b:
            sx, sy = b['spire']
            ctx.set_line_width(1.6)
            ctx.move_to(sx, sy)
            ctx.line_to(sx, sy - 16)
            ctx.move_to(sx - 5, sy - 10)
            ctx.line_to(sx + 5, sy - 10)
            ctx.stroke()
    rgb, a = paint.layer_rgba(surf)
    # the silhouettes pick up a faint colour from the sky light on their faces
    rgb = rgb + a * light * 0.05
    paint.composite(arr, (rgb, a), blur=haze * sc.s)

    # snow on roofs, ridges, ledges and chimney tops
    # two passes: the shaded body of each snow cap, then its lit upper crust
    masks = []
    for dy, wf in ((0.0, 1.0), (-snow_w * 0.12, 0.5)):
        ssurf, sctx = sc.layer()
        sctx.set_line_cap(cairo.LINE_CAP_ROUND)
        sctx.set_line_join(cairo.LINE_JOIN_ROUND)
        sctx.set_source_rgb(1, 1, 1)
        r2 = np.random.default_rng(7)
        for b in buildings:
            for line in b['snow']:
                if isinstance(line, dict):
                    if wf == 1.0:
                        poly = line['poly']
                        paint.polygon(sctx, poly)
                        # grey level = shading: bright at the ridge, dimmer at the eave
                        g = cairo.LinearGradient(0, poly[1][1], 0, poly[0][1])
                        g.add_color_stop_rgb(0, 1.0, 1.0, 1.0)
                        g.add_color_stop_rgb(1, 0.55, 0.55, 0.55)
                        sctx.set_source(g)
                        sctx.fill()
                        sctx.set_source_rgb(1, 1, 1)
                    continue
                if wf == 1.0:
                    snow_cap(sctx, line, snow_w * r2.uniform(0.85, 1.2), r2)
                    sctx.fill()
                else:
                    # thin lit crust along the top of the cap
                    sctx.move_to(line[0][0], line[0][1] + dy)
                    for p in line[1:]:
                        sctx.line_to(p[0], p[1] + dy)
                    sctx.set_line_width(snow_w * 0.35)
                    sctx.stroke()
        srgb, sa = paint.layer_rgba(ssurf)
        shade = srgb[:, :, :1] / np.maximum(sa, 1e-3)
        masks.append((paint.gaussian_blur(sa, 0.3 * sc.s), shade))
    base = np.array([0.07, 0.06, 0.11], np.float32)
    tex = 1.0 + 0.12 * paint.fbm(sc.w, sc.h, rng, cell=int(14 * sc.s), octaves=3)[:, :, None]
    for (m, shade), k in zip(masks, (0.8, 1.35)):
        snowcol = base * (1 + k) + light * snow_gain * k * shade * tex
        arr[:] = arr * (1 - m) + snowcol * m

    # windows
    wsurf, wctx = sc.layer()
    lights = []
    for b in buildings:
        for wx, wy, ww, wh, v in b['wins']:
            g = cairo.LinearGradient(wx, wy, wx, wy + wh)
            g.add_color_stop_rgb(0, 1.0 * v, 0.72 * v, 0.36 * v)
            g.add_color_stop_rgb(1, 0.9 * v, 0.45 * v, 0.16 * v)
            wctx.rectangle(wx, wy, ww, wh)
            wctx.set_source(g)
            wctx.fill()
            wctx.set_source_rgba(0.06, 0.03, 0.03, 0.9)
            wctx.set_line_width(0.8)
            wctx.move_to(wx + ww / 2, wy)
            wctx.line_to(wx + ww / 2, wy + wh)
            wctx.move_to(wx, wy + wh * 0.45)
            wctx.line_to(wx + ww, wy + wh * 0.45)
            wctx.stroke()
            lights.append((wx + ww / 2, wy + wh / 2, v))
    wrgb, wa = paint.layer_rgba(wsurf)
    paint.composite(arr, (wrgb * win_gain, wa))
    for x, y, v in lights:
        px, py = sc.px(x, y)
        paint.glow(arr, px, py, 9 * sc.s, WARM, 0.08 * v * win_gain)
    return a[:, :, 0]


# ---------------------------------------------------------------------------

def render(width, height):
    rng = np.random.default_rng(2000 + 1)
    sc = Scene(width, height)
    s = sc.s
    w, h = sc.w, sc.h

    arr = paint.vertical_gradient(w, h, [
        (0.0, (0.012, 0.004, 0.026)), (0.5, (0.035, 0.012, 0.060)),
        (0.85, (0.080, 0.030, 0.105)), (1.0, (0.080, 0.030, 0.105))])

    em, lights = fireworks(sc, rng)
    L = light_field(sc, lights)
    # a more local, more colourful version for the snow (normalised)
    Ls = light_field(sc, lights, scale=0.8, yweight=0.45)
    Ls = Ls / float(Ls[int(h * 0.75):].max(axis=2).max()) * 0.75
    lum = Ls.mean(axis=2, keepdims=True)
    Ls = np.clip(lum + (Ls - lum) * 1.7, 0, None)

    # faint stars behind everything
    yy = np.arange(h, dtype=np.float32)[:, None] / h
    smask = np.clip(1.0 - L.max(axis=2) * 1.4, 0, 1) * (1 - paint.smoothstep(0.4, 0.7, yy))
    paint.stars(arr, rng, int(120 * sc.sx * sc.sy), region=(0, 0, w, h * 0.7),
                size=(0.4 * s, 1.0 * s), color=(0.92, 0.88, 1.0), brightness=(0.08, 0.6),
                twinkle=0.05, mask=smask)

    # drifting smoke lit from inside by the shells
    n1 = paint.fbm(w, h, rng, cell=int(200 * s), octaves=6, persistence=0.55)
    n2 = paint.fbm(w, h, rng, cell=int(70 * s), octaves=4, persistence=0.5)
    smoke = np.clip(0.55 + 0.5 * n1 + 0.25 * n2, 0, None) ** 1.6
    # thicker toward the lower sky where old smoke has settled
    smoke *= 0.35 + 0.9 * paint.smoothstep(0.15, 0.75, yy)
    Lnear = light_field(sc, lights, scale=0.7)
    arr += smoke[:, :, None] * (Lnear * 0.20 + np.array([0.020, 0.010, 0.030], np.float32))
    # each shell leaves its own puff of smoke, glowing in its colour
    n4 = paint.fbm(w, h, rng, cell=int(45 * s), octaves=4, persistence=0.6)
    for x, y, r, col, inten in lights:
        d = paint.distance_field(w, h, x * sc.sx, (y + r * 0.25) * sc.sy) / (r * 0.7 * s)
        puff = np.exp(-d * d) * np.clip(0.5 + 0.8 * n4, 0, None)
        arr += (puff * 0.10 * inten)[:, :, None] * np.asarray(col, np.float32)
    # the sky glows faintly with the colour of the bursts
    arr += L * 0.025

    # the fireworks themselves, with bloom
    glow = (paint.gaussian_blur(em, 1.5 * s) * 0.5 + paint.gaussian_blur(em, 5 * s) * 0.45
            + paint.gaussian_blur(em, 18 * s) * 0.35 + paint.gaussian_blur(em, 55 * s) * 0.25)
    arr += em * 0.9 + glow

    # the town: a hazy far row, a tower, and the near roofs
    far = roofline(sc, rng, 735, 55, 110, seed_x=-10, chimneys=0.7, tower=(452, 40, 150))
    draw_town(sc, arr, rng, far, (0.050, 0.028, 0.072), Ls, 0.7, 0.75, haze=0.6,
              snow_w=3.6)
    # a little light haze in front of the far row
    arr += (paint.smoothstep(0.72, 0.95, yy) * (1 - paint.smoothstep(0.95, 1.0, yy)) *
            np.ones((1, w), np.float32))[:, :, None] * np.array([0.03, 0.012, 0.04], np.float32)
    near = roofline(sc, rng, 772, 28, 70, seed_x=-50, chimneys=0.8)
    draw_town(sc, arr, rng, near, (0.016, 0.010, 0.024), Ls, 1.0, 1.0, snow_w=6.5)

    # snowy street along the bottom, reflecting the colours above
    surf, ctx = sc.layer()
    ctx.move_to(-10, 742)
    ctx.curve_to(200, 734, 420, 746, 600, 738)
    ctx.curve_to(780, 732, 900, 742, DW + 10, 736)
    ctx.line_to(DW + 10, DH + 10)
    ctx.line_to(-10, DH + 10)
    ctx.close_path()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    m = paint.mask_from_layer(surf, blur=0.8 * s)[:, :, None]
    n3 = paint.fbm(w, h, rng, cell=int(30 * s), octaves=3)
    # coloured pools of light under each burst: the column brightness of the sky
    prof = paint.gaussian_blur(em.mean(axis=0)[None, :, :] * np.ones((3, 1, 1), np.float32),
                               40 * s)[1]
    prof = prof / float(prof.max()) * 0.35
    depth = paint.smoothstep(740 * sc.sy, h, np.arange(h, dtype=np.float32))[:, None, None]
    street = (np.array([0.07, 0.05, 0.10], np.float32) + Ls * (0.45 + 0.05 * n3[:, :, None])
              + prof[None, :, :] * (0.5 + 0.5 * depth))
    arr[:] = arr * (1 - m) + street * m

    # a few glints of coloured light on the snow
    for _ in range(int(260 * sc.sx)):
        x = rng.uniform(0, w)
        y = rng.uniform(742 * sc.sy, h)
        c = Ls[min(h - 1, int(y)), min(w - 1, int(x))]
        paint.glow(arr, x, y, 0.6 * s, c / max(1e-3, float(c.max())), rng.uniform(0.1, 0.4))

    arr = paint.desaturate_highlights(arr, start=0.85, amount=0.5)
    paint.vignette(arr, strength=0.3, radius=0.95, softness=0.6)
    return paint.finish(arr, rng, grain=0.009, grain_size=0.7, knee=0.72, shadows=0.6)
