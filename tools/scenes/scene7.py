"""Picture 7: festive bokeh.

An abstract composition of out-of-focus lights: a warm river of gold and
amber discs flows diagonally across a deep plum-to-teal darkness, with cool
teal and plum discs drifting around it.  Discs come in many sizes, softly
hexagonal like a lens aperture, with brighter rims, faint colour fringes and
a little lens dust; they overlap additively.  A few crisp star sparkles sit
in the focal plane on top.

The light is accumulated in linear light on a 4:3 canvas, tone-mapped,
converted to display gamma and resampled to the requested size; grain is
added last.
"""

import math

import numpy as np

from . import paint

SEED = 7000
CW, CH = 2016, 1512

# linear-light colours
GOLD = (1.00, 0.46, 0.06)
AMBER = (1.00, 0.24, 0.02)
HONEY = (1.00, 0.62, 0.18)
WARM_WHITE = (1.00, 0.70, 0.36)
TEAL = (0.00, 0.34, 0.36)
DEEP_TEAL = (0.00, 0.18, 0.24)
PLUM = (0.34, 0.015, 0.28)
ROSE_PLUM = (0.55, 0.04, 0.26)


def _flow(t):
    """Centre line of the warm river of lights, t in 0..1 -> (x, y) pixels."""
    x = -0.08 + 1.16 * t
    y = 0.80 - 0.62 * t + 0.10 * math.sin(t * math.pi * 1.6 + 0.3)
    return x * CW, y * CH


def _background():
    h, w = CH, CW
    yy = np.arange(h, dtype=np.float32)[:, None] / h
    xx = np.arange(w, dtype=np.float32)[None, :] / w
    # diagonal blend: plum upper left, teal lower right
    t = np.clip((xx * 0.55 + yy * 0.75) / 1.3, 0, 1)[:, :, None]
    plum = np.array([0.010, 0.0015, 0.010], np.float32)
    teal = np.array([0.0005, 0.008, 0.011], np.float32)
    bg = plum * (1 - t) + teal * t
    # large soft colour clouds
    for (cx, cy, r, col, s) in (
        (0.18, 0.22, 0.35, (0.030, 0.004, 0.028), 1.0),
        (0.86, 0.84, 0.40, (0.0, 0.020, 0.024), 1.0),
        (0.52, 0.50, 0.30, (0.022, 0.009, 0.003), 1.0),
        (0.95, 0.15, 0.25, (0.014, 0.002, 0.018), 1.0),
        (0.08, 0.92, 0.28, (0.0, 0.012, 0.015), 1.0),
    ):
        d2 = ((xx - cx) * 1.333) ** 2 + (yy - cy) ** 2
        bg += np.exp(-d2 / (2 * r * r))[:, :, None] * np.array(col, np.float32) * s
    return bg.astype(np.float32)


class _Discs:
    """Accumulates bokeh discs into a linear-light buffer."""

    def __init__(self, buf, rng):
        self.buf = buf
        self.rng = rng
        self.rot = math.radians(12.0)           # aperture orientation
        h, w = buf.shape[:2]
        # lens dust / coating texture shared by all discs
        self.dust = (paint.fbm(w, h, rng, cell=28, octaves=3) * 0.75
                     + paint.fbm(w, h, rng, cell=7, octaves=2) * 0.25)

    def disc(self, x, y, r, color, energy, hexness=0.6, rim=0.4, edge=None, fringe=0.012):
        buf = self.buf
        h, w = buf.shape[:2]
        edge = edge if edge is not None else max(1.0, 0.035 * r)
        ext = r * (1 + fringe) + edge * 2 + 2
        x0, x1 = max(0, int(x - ext)), min(w, int(x + ext) + 2)
        y0, y1 = max(0, int(y - ext)), min(h, int(y + ext) + 2)
        if x0 >= x1 or y0 >= y1:
            return
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] - y
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] - x
        dc = np.sqrt(xx * xx + yy * yy)
        # hexagonal aperture: distance to the nearest of three edge pairs
        # (a p-norm over the three edge normals: large p = sharp corners,
        # small p = rounded ones)
        p = 3.0 + 11.0 * hexness
        acc = np.zeros_like(dc)
        for k in range(3):
            a = self.rot + k * math.pi / 3
            acc += (np.abs(xx * math.cos(a) + yy * math.sin(a)) / r) ** p
        dh = acc ** (1.0 / p) * r / (math.sqrt(3) / 2) * 0.93
        d = dc * (1 - hexness) * 0.25 + dh * (1 - (1 - hexness) * 0.25)
        tex = 1 + 0.05 * self.dust[y0:y1, x0:x1]
        col = np.asarray(color, np.float32)
        for c in range(3):
            rc = r * (1 + fringe * (1 - c))      # red a touch wider, blue narrower
            cover = np.clip((rc - d) / edge + 0.5, 0, 1)
            cover = cover * cover * (3 - 2 * cover)
            q = np.clip(d / rc, 0, 1)
            body = 0.8 + 0.2 * q * q + rim * paint.smoothstep(0.78, 1.0, q) ** 2
            buf[y0:y1, x0:x1, c] += cover * body * tex * col[c] * energy

    def sparkle(self, x, y, size, color, energy, rot=0.0, rays=4):
        """A crisp star: bright core, long thin rays and a soft halo."""
        buf = self.buf
        h, w = buf.shape[:2]
        ext = size * 1.05
        x0, x1 = max(0, int(x - ext)), min(w, int(x + ext) + 2)
        y0, y1 = max(0, int(y - ext)), min(h, int(y + ext) + 2)
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] - y
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] - x
        d = np.sqrt(xx * xx + yy * yy)
        f = 2.5 * np.exp(-(d / (size * 0.012 + 0.8)) ** 2)
        f += 0.5 * np.exp(-(d / (size * 0.05)) ** 2)
        f += 0.08 * np.exp(-d / (size * 0.18))
        for k in range(rays):
            a = rot + k * math.pi / rays
            u = xx * math.cos(a) + yy * math.sin(a)
            v = -xx * math.sin(a) + yy * math.cos(a)
            length = size * (1.0 if k % 2 == 0 else 0.45)
            width = 1.1 + size * 0.006
            ray = np.exp(-(v / width) ** 2) * np.clip(1 - np.abs(u) / length, 0, 1) ** 2.2
            f += ray * (1.2 if k % 2 == 0 else 0.6)
        col = np.asarray(color, np.float32)
        buf[y0:y1, x0:x1] += f[:, :, None] * col * energy


def _pick_warm(rng):
    c = rng.random()
    if c < 0.40:
        return GOLD
    if c < 0.66:
        return AMBER
    if c < 0.92:
        return HONEY
    return WARM_WHITE


def _pick_cool(rng, x, y):
    # plum dominates the upper left, teal the lower right
    p_plum = np.clip(0.75 - (x / CW) * 0.5 - (y / CH) * 0.4, 0.12, 0.88)
    c = rng.random()
    if c < p_plum:
        return PLUM if rng.random() < 0.6 else ROSE_PLUM
    return TEAL if rng.random() < 0.65 else DEEP_TEAL


def _near_flow(rng, spread):
    t = rng.random()
    x, y = _flow(t)
    # offset perpendicular to the flow, gaussian
    x1, y1 = _flow(min(1.0, t + 0.01))
    dx, dy = x1 - x, y1 - y
    ln = math.hypot(dx, dy) or 1.0
    off = rng.normal(0, spread)
    return x - dy / ln * off + rng.normal(0, spread * 0.2), y + dx / ln * off


def _distance_to_flow(x, y):
    best = 1e9
    for i in range(61):
        fx, fy = _flow(i / 60)
        best = min(best, math.hypot(x - fx, y - fy))
    return best


def _river_glow(buf):
    """A broad, very soft band of amber light along the river of discs."""
    h, w = buf.shape[:2]
    band = np.zeros((h // 8, w // 8), np.float32)
    yy = np.arange(h // 8, dtype=np.float32)[:, None] * 8
    xx = np.arange(w // 8, dtype=np.float32)[None, :] * 8
    for i in range(41):
        fx, fy = _flow(i / 40)
        band = np.maximum(band, np.exp(-((xx - fx) ** 2 + (yy - fy) ** 2) / (2 * (0.16 * h) ** 2)))
    band = paint.resize(band, w, h)
    buf += band[:, :, None] * np.array([0.045, 0.016, 0.002], np.float32)


def _lights(buf, rng):
    _river_glow(buf)
    D = _Discs(buf, rng)
    # very large, faint discs far out of focus (the background)
    for _ in range(10):
        x, y = rng.uniform(-0.05, 1.05) * CW, rng.uniform(-0.05, 1.05) * CH
        near = _distance_to_flow(x, y) < 0.10 * CH
        col = AMBER if near else _pick_cool(rng, x, y)
        r = rng.uniform(200, 330)
        D.disc(x, y, r, col, rng.uniform(0.012, 0.03), hexness=rng.uniform(0.4, 0.8),
               rim=0.6, edge=r * 0.05, fringe=0.01)
    # cool discs drifting around the edges
    for _ in range(75):
        x, y = rng.uniform(-0.05, 1.05) * CW, rng.uniform(-0.05, 1.05) * CH
        dist = _distance_to_flow(x, y)
        if dist < 0.10 * CH and rng.random() < 0.8:
            continue
        r = 18 + 150 * rng.random() ** 2.2
        e = (0.03 + 0.22 * rng.random() ** 2.0) * (40.0 / (r + 20.0)) ** 0.5
        D.disc(x, y, r, _pick_cool(rng, x, y), e, hexness=rng.uniform(0.35, 0.85),
               rim=rng.uniform(0.25, 0.6))
    # warm river: many mid and large discs
    for _ in range(80):
        x, y = _near_flow(rng, 0.12 * CH)
        r = 14 + 120 * rng.random() ** 2.0
        e = (0.08 + 0.34 * rng.random() ** 2.0) * (40.0 / (r + 20.0)) ** 0.55
        D.disc(x, y, r, _pick_warm(rng), e, hexness=rng.uniform(0.35, 0.85),
               rim=rng.uniform(0.45, 0.9))
    # a few big glowing warm discs in the river
    for _ in range(9):
        x, y = _near_flow(rng, 0.10 * CH)
        r = rng.uniform(110, 190)
        D.disc(x, y, r, _pick_warm(rng), rng.uniform(0.025, 0.06),
               hexness=rng.uniform(0.5, 0.85), rim=0.55, edge=r * 0.03)
    # small, brighter, more distant lights (tighter circles of confusion)
    for _ in range(480):
        if rng.random() < 0.7:
            x, y = _near_flow(rng, 0.17 * CH)
            col = _pick_warm(rng)
        else:
            x, y = rng.uniform(0, CW), rng.uniform(0, CH)
            col = _pick_cool(rng, x, y)
            if rng.random() < 0.3:
                col = _pick_warm(rng)
        r = rng.uniform(3.5, 13)
        D.disc(x, y, r, col, rng.uniform(0.1, 0.8) * (7.0 / r) ** 0.4 * 0.45,
               hexness=rng.uniform(0.0, 0.5), rim=0.2, edge=max(0.9, r * 0.12), fringe=0.0)
    return D


def _sparkles(D, rng):
    spots = [0.12, 0.29, 0.41, 0.55, 0.68, 0.83, 0.93]
    for i, t in enumerate(spots):
        x, y = _flow(t)
        x += rng.normal(0, 0.06 * CH)
        y += rng.normal(0, 0.06 * CH)
        size = rng.uniform(70, 150) * (1.5 if i in (2, 5) else 1.0)
        col = WARM_WHITE if rng.random() < 0.6 else HONEY
        D.sparkle(x, y, size, col, rng.uniform(0.6, 1.0), rot=math.radians(rng.uniform(-8, 8)))
    # a couple of cool sparkles out in the dark
    for (x, y) in ((0.16 * CW, 0.18 * CH), (0.84 * CW, 0.78 * CH)):
        D.sparkle(x, y, 60, (0.70, 0.92, 1.0), 0.55, rot=math.radians(4))
    # glitter: pin-point lights
    for _ in range(90):
        x, y = _near_flow(rng, 0.2 * CH)
        paint.glow(D.buf, x, y, rng.uniform(0.8, 1.4), WARM_WHITE, rng.uniform(0.3, 1.2))


def render(width: int, height: int):
    rng = np.random.default_rng(SEED + 1)
    lin = _background()
    lights = np.zeros_like(lin)
    D = _lights(lights, rng)
    # soft glow of the whole river of lights
    hot = lights * np.clip(lights.max(axis=2, keepdims=True) / 0.25, 0, 1)
    glowbuf = (paint.gaussian_blur(lights, 80) * 0.16 + paint.gaussian_blur(hot, 24) * 0.32
               + paint.gaussian_blur(hot, 6) * 0.18)
    lin += lights + glowbuf
    sp = np.zeros_like(lin)
    D.buf = sp
    _sparkles(D, np.random.default_rng(SEED + 5))
    lin += sp + paint.gaussian_blur(sp, 6) * 0.6

    # tone map (filmic-ish exponential) with hot cores rolling to white
    exposure = 1.55
    mapped = 1 - np.exp(-lin * exposure)
    lum = mapped.max(axis=2, keepdims=True)
    mapped = mapped + (lum - mapped) * np.clip((lum - 0.9) / 0.1, 0, 1) * 0.3
    out = np.power(np.clip(mapped, 0, 1), 1 / 2.2).astype(np.float32)
    # gentle S-curve and a little extra saturation for richness
    out = out * out * (3 - 2 * out) * 0.35 + out * 0.65
    grey = out.mean(axis=2, keepdims=True)
    out = np.clip(grey + (out - grey) * 1.12, 0, 1)
    paint.vignette(out, strength=0.35, radius=0.8, softness=0.6)
    out = paint.supersampled_to(out, width, height)
    out = paint.film_grain(out, np.random.default_rng(SEED + 9), amount=0.009, size=0.7, chroma=0.2, shadows=0.6)
    return paint.to_image(out)
