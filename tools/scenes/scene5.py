"""Picture 5: gifts under soft lights.

A cosy, light interior in cream, blush and rose: a little pile of wrapped
presents of different sizes, with satin ribbons and bows, sits on a pale
floor.  Soft daylight falls from a tall window on the left, a fairy-light
garland glows above, and the room behind melts into a shallow-focus blur
of champagne-gold bokeh.

The presents are real boxes in a small perspective camera (so faces,
ribbons and shadows agree), drawn with pycairo; the room is painted in
numpy.  Composed on a 4:3 canvas, resampled to the requested size, grain
added last.
"""

import math

import cairo
import numpy as np

from . import paint

SEED = 5000
CW, CH = 2016, 1512

# camera
CAM = np.array([120.0, 1180.0, -3300.0])
TARGET = np.array([0.0, 300.0, 150.0])
FOCAL = 2350.0
SCREEN_C = (CW * 0.5, CH * 0.52)

# light from the window: direction toward the light (back, left, high)
LIGHT = np.array([-0.55, 0.75, 0.42])
LIGHT = LIGHT / np.linalg.norm(LIGHT)
WALL_Z = 1500.0


def _basis():
    fwd = TARGET - CAM
    fwd = fwd / np.linalg.norm(fwd)
    up = np.array([0.0, 1.0, 0.0])
    right = np.cross(up, fwd)
    right /= np.linalg.norm(right)
    tup = np.cross(fwd, right)
    return right, tup, fwd


RIGHT, UP, FWD = _basis()


_MIRROR = [False]      # when set, geometry is reflected in the floor plane


def project(p):
    p = np.asarray(p, np.float64)
    if _MIRROR[0]:
        p = p * np.array([1.0, -1.0, 1.0])
    d = p - CAM
    x = d @ RIGHT
    y = d @ UP
    z = d @ FWD
    return (SCREEN_C[0] + FOCAL * x / z, SCREEN_C[1] - FOCAL * y / z)


def depth(p):
    return float((np.asarray(p, np.float64) - CAM) @ FWD)


def _path(ctx, pts3d):
    p = [project(q) for q in pts3d]
    paint.polygon(ctx, p)
    return p


def _rgb(c, k=1.0, add=(0, 0, 0)):
    """Colour c lit by k: k is a scalar or an (r, g, b) light colour."""
    if np.ndim(k) == 0:
        k = (k, k, k)
    return tuple(min(1.0, max(0.0, c[i] * k[i] + add[i])) for i in range(3))


FILL_COL = np.array([1.0, 0.87, 0.84])       # warm rosy room light
KEY_COL = np.array([1.0, 0.985, 0.95])        # soft daylight from the window


# ---------------------------------------------------------------------------
# the room
# ---------------------------------------------------------------------------

def _room(rng):
    """Wall, window, curtain and far garland - painted sharp, blurred later."""
    w, h = CW, CH
    yy = np.arange(h, dtype=np.float32)[:, None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    wall_y = project((0, 0, WALL_Z))[1]
    # wall: cream, warmer and pinker to the right, brighter near the window
    wall = paint.vertical_gradient(w, h, [(0.0, paint.hex_color("#e9d2c8")),
                                          (0.5, paint.hex_color("#e6cbc1")),
                                          (1.0, paint.hex_color("#e2c2b9"))])
    wall = paint.mix(wall, np.array(paint.hex_color("#d9aeb0"), np.float32),
                     (paint.smoothstep(500, 2016, xx) * 0.6)[:, :, None])
    win = [project(p) for p in ((-2300, 380, WALL_Z), (-900, 380, WALL_Z),
                                (-900, 2400, WALL_Z), (-2300, 2400, WALL_Z))]
    wx0, wx1 = win[0][0], win[1][0]
    wy1, wy0 = win[0][1], win[2][1]
    wcx, wcy = (wx0 + wx1) / 2, (wy0 + wy1) / 2
    d = np.sqrt(((xx - wcx) / 1.3) ** 2 + (yy - wcy) ** 2)
    wall += (np.exp(-(d / 900.0) ** 2) * 0.10)[:, :, None] * np.array([1.0, 0.95, 0.88], np.float32)
    # wainscot rail and a soft skirting line
    rail_y = project((0, 900, WALL_Z))[1]
    wall -= (np.exp(-((yy - rail_y) / 5.0) ** 2) * 0.05)[:, :, None]
    wall += (np.exp(-((yy - rail_y + 9) / 3.0) ** 2) * 0.04)[:, :, None]
    wall *= (1 - 0.05 * paint.smoothstep(rail_y, wall_y, yy))[:, :, None]

    arr = wall
    # window: a glowing pane with mullions
    surf, ctx = paint.cairo_layer(w, h)
    ctx.set_source_rgb(1.0, 0.985, 0.95)
    ctx.rectangle(wx0, wy0, wx1 - wx0, wy1 - wy0)
    ctx.fill()
    m = paint.mask_from_layer(surf)
    pane = np.array([1.25, 1.22, 1.15], np.float32)
    arr = arr * (1 - m[:, :, None]) + pane * m[:, :, None]
    # faint snowy landscape in the lower part of the pane
    snow = paint.smoothstep(wy1 - 260, wy1 - 120, yy) * m
    arr -= (snow * 0.12)[:, :, None] * np.array([0.2, 0.12, 0.05], np.float32)
    surf, ctx = paint.cairo_layer(w, h)
    ctx.set_source_rgb(0.93, 0.86, 0.82)
    for i in range(1, 3):
        x = wx0 + (wx1 - wx0) * i / 3
        ctx.rectangle(x - 9, wy0, 18, wy1 - wy0)
    for j in range(1, 4):
        y = wy0 + (wy1 - wy0) * j / 4
        ctx.rectangle(wx0, y - 8, wx1 - wx0, 16)
    ctx.rectangle(wx0 - 30, wy0, 30, wy1 - wy0)
    ctx.rectangle(wx1, wy0, 36, wy1 - wy0)
    ctx.rectangle(wx0 - 40, wy1, wx1 - wx0 + 90, 34)        # sill
    ctx.fill()
    paint.composite(arr, surf)
    # sheer blush curtain on the window's right side
    surf, ctx = paint.cairo_layer(w, h)
    cx0 = wx1 - 140
    for k in range(9):
        x = cx0 + k * 34 + rng.uniform(-6, 6)
        g = cairo.LinearGradient(x - 26, 0, x + 26, 0)
        g.add_color_stop_rgba(0.0, 0.93, 0.74, 0.74, 0.0)
        g.add_color_stop_rgba(0.5, 0.93, 0.76, 0.76, 0.7)
        g.add_color_stop_rgba(1.0, 0.93, 0.74, 0.74, 0.0)
        ctx.set_source(g)
        ctx.rectangle(x - 26, -10, 52, wy1 + 120)
        ctx.fill()
    paint.composite(arr, surf)
    return arr


def _floor(arr, rng):
    """Pale boards running away from us, with a soft sheen of the window."""
    w, h = CW, CH
    yy = np.arange(h, dtype=np.float32)[:, None]
    xx = np.arange(w, dtype=np.float32)[None, :]
    wall_y = project((0, 0, WALL_Z))[1]
    # invert the projection for the floor plane per pixel
    dx = (xx - SCREEN_C[0]) / FOCAL
    dy = -(yy - SCREEN_C[1]) / FOCAL
    ray = (RIGHT[None, None, :] * dx[:, :, None] + UP[None, None, :] * dy[:, :, None]
           + FWD[None, None, :])
    ry = ray[:, :, 1]
    t = np.where(ry < -1e-4, -CAM[1] / np.minimum(ry, -1e-4), 1e9)
    X = CAM[0] + t * ray[:, :, 0]
    Z = CAM[2] + t * ray[:, :, 2]
    floor = (yy > wall_y) & (Z < WALL_Z)
    board = 190.0
    idx = np.floor(X / board)
    frac = X / board - idx
    r = np.random.default_rng(SEED + 50).uniform(-1, 1, 64)
    tone = r[(idx.astype(np.int64) % 64)]
    base = np.array(paint.hex_color("#ebd3bd"), np.float32)
    col = base * (1 + 0.035 * tone)[:, :, None]
    # wood grain along the boards
    grain = np.sin(X * 0.9 + np.sin(Z * 0.004 + idx) * 6.0) * 0.5 + 0.5
    col *= (1 - 0.02 * grain)[:, :, None]
    # seams between boards and staggered board ends
    seam = np.exp(-((np.minimum(frac, 1 - frac) * board) / 3.0) ** 2)
    ends = np.exp(-(((Z + 700 * r[(idx.astype(np.int64) * 7) % 64]) % 1400.0) / 3.0) ** 2)
    col *= (1 - 0.10 * np.clip(seam + ends * 0.8, 0, 1))[:, :, None]
    # reflected window glow on the floor and a light pool in front of it
    wx = project((-1600, 0, WALL_Z))[0]
    refl = np.exp(-((xx - wx) / 380.0) ** 2) * np.exp(-((Z - 900) / 700.0) ** 2)
    col += (refl * 0.16)[:, :, None] * np.array([1.0, 0.96, 0.9], np.float32)
    pool = np.exp(-(((X + 500) / 1500.0) ** 2 + ((Z - 300) / 1300.0) ** 2))
    col += (pool * 0.06)[:, :, None] * np.array([1.0, 0.94, 0.86], np.float32)
    # a touch darker toward the camera and at the wall
    col *= (1 - 0.06 * paint.smoothstep(-1500, -3000, Z))[:, :, None]
    skirt = np.exp(-((WALL_Z - Z) / 60.0) ** 2)
    col *= (1 - 0.12 * skirt)[:, :, None]
    f3 = floor[:, :, None].astype(np.float32)
    arr[:] = arr * (1 - f3) + col * f3


# ---------------------------------------------------------------------------
# presents
# ---------------------------------------------------------------------------

class Box:
    def __init__(self, cx, cz, sx, sz, h, rot, paper, ribbon, pattern=None,
                 y0=0.0, ribbon_w=0.13, bow=1.0, metallic=False, pat_col=None,
                 ribbons=2):
        self.c = np.array([cx, y0, cz], np.float64)
        self.sx, self.sz, self.h, self.rot = sx, sz, h, rot
        self.paper = paper
        self.ribbon = ribbon
        self.pattern = pattern
        self.pat_col = pat_col
        self.rw = ribbon_w
        self.bow = bow
        self.metallic = metallic
        self.ribbons = ribbons
        ca, sa = math.cos(rot), math.sin(rot)
        self.ax = np.array([ca, 0, sa]) * sx          # local x axis, full length
        self.az = np.array([-sa, 0, ca]) * sz         # local z axis
        self.ay = np.array([0, 1.0, 0]) * h

    def pt(self, u, v, w):
        """Point from local coords u, w in -0.5..0.5 and v in 0..1 (height)."""
        return self.c + self.ax * u + self.ay * v + self.az * w

    def faces(self):
        """Visible faces as (name, origin, U, V, normal)."""
        out = []
        cand = [
            ("front", self.pt(-0.5, 0, -0.5), self.ax, self.ay, -self.az),
            ("back", self.pt(0.5, 0, 0.5), -self.ax, self.ay, self.az),
            ("left", self.pt(-0.5, 0, 0.5), -self.az, self.ay, -self.ax),
            ("right", self.pt(0.5, 0, -0.5), self.az, self.ay, self.ax),
        ]
        for name, o, U, V, n in cand:
            centre = o + U * 0.5 + V * 0.5
            nn = n / np.linalg.norm(n)
            if nn @ (CAM - centre) > 0:
                out.append((name, o, U, V, nn))
        out.append(("top", self.pt(-0.5, 1, -0.5), self.ax, self.az, np.array([0, 1.0, 0])))
        return out

    def depth(self):
        return depth(self.c + self.ay * 0.5)


def _shade(n, top=False):
    """Light on a face with normal n: window key + warm room fill."""
    key = max(0.0, float(n @ LIGHT))
    fill = 0.66 + 0.12 * max(0.0, float(n @ np.array([0.2, 0.5, -0.8])))
    k = FILL_COL * fill + KEY_COL * 0.42 * key
    return k


def _face_path(ctx, o, U, V):
    """Path of the face with corner o and edges U, V; returns its projected
    corners (p0, pu, pv, puv)."""
    p0, pu, puv, pv = _path(ctx, [o, o + U, o + U + V, o + V])
    return p0, pu, pv, puv


def _face_fill(ctx, box, name, o, U, V, n):
    k = _shade(n)
    base = box.paper
    p0, pu, pv, puv = _face_path(ctx, o, U, V)
    if name == "top":
        g = cairo.LinearGradient(*pv, *p0)
        g.add_color_stop_rgb(0, *_rgb(base, k * 1.02, (0.02, 0.02, 0.02)))
        g.add_color_stop_rgb(1, *_rgb(base, k * 0.97))
    else:
        # darker toward the floor (occlusion), lighter at the top edge
        g = cairo.LinearGradient(*p0, *pv)
        g.add_color_stop_rgb(0.0, *_rgb(base, k * 0.80))
        g.add_color_stop_rgb(0.25, *_rgb(base, k * 0.93))
        g.add_color_stop_rgb(1.0, *_rgb(base, k * 1.02))
    ctx.set_source(g)
    ctx.fill_preserve()
    if box.metallic:
        # broad soft sheen across metallic paper
        a = 0.42 if name != "top" else 0.3
        g = cairo.LinearGradient(*p0, *puv)
        g.add_color_stop_rgba(0.0, 1, 1, 1, 0.0)
        g.add_color_stop_rgba(0.42, 1, 0.98, 0.92, a)
        g.add_color_stop_rgba(0.55, 1, 0.98, 0.92, a * 0.25)
        g.add_color_stop_rgba(0.7, 0.5, 0.35, 0.2, 0.12)
        g.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
        ctx.set_source(g)
        ctx.fill_preserve()
    if name != "top":
        # light falls off across the face, away from the window (left)
        left_first = pu[0] > p0[0]
        a0, a1 = (p0, pu) if left_first else (pu, p0)
        g = cairo.LinearGradient(a0[0], a0[1], a1[0], a1[1])
        g.add_color_stop_rgba(0.0, 1.0, 0.98, 0.95, 0.10)
        g.add_color_stop_rgba(0.5, 1.0, 0.98, 0.95, 0.0)
        g.add_color_stop_rgba(1.0, 0.35, 0.18, 0.2, 0.10)
        ctx.set_source(g)
        ctx.fill_preserve()
        # warm glow of the fairy lights on the floor, rising up the face
        mid0 = ((p0[0] + pu[0]) / 2, (p0[1] + pu[1]) / 2)
        mid1 = ((pv[0] + puv[0]) / 2, (pv[1] + puv[1]) / 2)
        g = cairo.LinearGradient(mid0[0], mid0[1], mid1[0], mid1[1])
        g.add_color_stop_rgba(0.0, 1.0, 0.78, 0.5, 0.16)
        g.add_color_stop_rgba(0.45, 1.0, 0.78, 0.5, 0.0)
        ctx.set_source(g)
        ctx.fill_preserve()
    ctx.new_path()


def _face_pattern(ctx, box, name, o, U, V, n, rng):
    if box.pattern is None:
        return
    k = _shade(n)
    pc = _rgb(box.pat_col, k * (0.92 if name != "top" else 1.0))
    ctx.save()
    _face_path(ctx, o, U, V)
    ctx.clip()
    lu = np.linalg.norm(U)
    lv = np.linalg.norm(V)
    if box.pattern == "dots":
        step = 95.0
        nu, nv = int(lu / step) + 2, int(lv / step) + 2
        for i in range(nu):
            for j in range(nv):
                uu = (i + 0.5 * (j % 2)) * step / lu
                vv = (j + 0.3) * step / lv
                if uu > 1.05 or vv > 1.05:
                    continue
                c = o + U * uu + V * vv
                pc0 = project(c)
                du = np.array(project(c + U / lu * 18)) - pc0
                dv = np.array(project(c + V / lv * 18)) - pc0
                ctx.save()
                ctx.transform(cairo.Matrix(du[0], du[1], dv[0], dv[1], pc0[0], pc0[1]))
                ctx.arc(0, 0, 1, 0, 2 * math.pi)
                ctx.restore()
                ctx.set_source_rgb(*pc)
                ctx.fill()
    elif box.pattern == "stripes":
        step = 70.0
        ns = int(lu / step) + 2
        for i in range(ns):
            a0 = i * step / lu
            a1 = (i * step + 20) / lu
            _path(ctx, [o + U * a0 - V * 0.1, o + U * a1 - V * 0.1,
                        o + U * a1 + V * 1.1, o + U * a0 + V * 1.1])
            ctx.set_source_rgba(*pc, 0.9)
            ctx.fill()
    elif box.pattern == "stars":
        step = 120.0
        nu, nv = int(lu / step) + 2, int(lv / step) + 2
        for i in range(nu):
            for j in range(nv):
                uu = (i + 0.5 * (j % 2) + 0.25) * step / lu
                vv = (j + 0.4) * step / lv
                if uu > 1.05 or vv > 1.05:
                    continue
                c = o + U * uu + V * vv
                pts = []
                for q in range(10):
                    a = math.pi / 2 + q * math.pi / 5
                    rr = 26 if q % 2 == 0 else 11
                    pts.append(c + U / lu * math.cos(a) * rr + V / lv * math.sin(a) * rr)
                _path(ctx, pts)
                ctx.set_source_rgba(*pc, 0.95)
                ctx.fill()
    ctx.restore()


def _ribbon_band(ctx, box, o, U, V, n, name, along_u):
    """Satin ribbon crossing a face through its centre."""
    rw = box.rw
    k = _shade(n)
    rc = box.ribbon
    if along_u:
        a = o + V * (0.5 - rw / 2)
        b = o + V * (0.5 + rw / 2)
        quad = [a, a + U, b + U, b]
        g0, g1 = project(o + U * 0.5 + V * (0.5 - rw / 2)), project(o + U * 0.5 + V * (0.5 + rw / 2))
    else:
        a = o + U * (0.5 - rw / 2)
        b = o + U * (0.5 + rw / 2)
        quad = [a, b, b + V, a + V]
        g0, g1 = project(o + V * 0.5 + U * (0.5 - rw / 2)), project(o + V * 0.5 + U * (0.5 + rw / 2))
    _path(ctx, quad)
    g = cairo.LinearGradient(*g0, *g1)
    g.add_color_stop_rgb(0.0, *_rgb(rc, k * 0.86))
    g.add_color_stop_rgb(0.35, *_rgb(rc, k * 1.08, (0.06, 0.06, 0.06)))
    g.add_color_stop_rgb(0.5, *_rgb(rc, k * 1.14, (0.10, 0.10, 0.10)))
    g.add_color_stop_rgb(0.7, *_rgb(rc, k * 0.98))
    g.add_color_stop_rgb(1.0, *_rgb(rc, k * 0.82))
    ctx.set_source(g)
    ctx.fill()
    # hairline edges of the ribbon
    _path(ctx, quad)
    ctx.set_source_rgba(*_rgb(rc, k * 0.6), 0.35)
    ctx.set_line_width(1.2)
    ctx.stroke()


def _edge_highlights(ctx, box, faces):
    """Soft light catching the folded top edges of the paper."""
    ctx.set_line_width(2.2)
    for name, o, U, V, n in faces:
        if name == "top":
            continue
        a = project(o + V)
        b = project(o + U + V)
        ctx.set_source_rgba(1, 0.97, 0.94, 0.45)
        ctx.move_to(*a)
        ctx.line_to(*b)
        ctx.stroke()
    # vertical corner seams
    ctx.set_line_width(1.5)
    vis = [f for f in faces if f[0] != "top"]
    if len(vis) == 2:
        # shared vertical edge between the two visible sides
        (n0, o0, U0, V0, _), (n1, o1, U1, V1, _) = vis
        for cand in (o0, o0 + U0):
            for cand2 in (o1, o1 + U1):
                if np.linalg.norm(cand - cand2) < 1e-6:
                    a, b = project(cand), project(cand + V0)
                    ctx.set_source_rgba(1, 0.96, 0.92, 0.35)
                    ctx.move_to(*a)
                    ctx.line_to(*b)
                    ctx.stroke()


def _bow(ctx, box, rng):
    """A satin bow on the centre of the lid."""
    top = box.pt(0, 1, 0)
    bx, by = project(top)
    # bow scale from the box size, through the projection
    s = (project(top + np.array([box.bow * min(box.sx, box.sz) * 0.52, 0, 0]))[0] - bx)
    s = abs(s)
    rc = box.ribbon
    # orientation: along the box's local x axis on screen, limited
    pa = project(top - box.ax * 0.3)
    pb = project(top + box.ax * 0.3)
    ang = math.atan2(pb[1] - pa[1], pb[0] - pa[0])
    ang = max(-0.35, min(0.35, ang))
    ctx.save()
    ctx.translate(bx, by)
    ctx.rotate(ang)
    dark = _rgb(rc, FILL_COL * (np.array([0.84, 0.78, 0.74]) if min(rc) > 0.85
                                else np.array([0.70, 0.64, 0.64])))
    mid = _rgb(rc, 0.96)
    light = _rgb(rc, 1.08, (0.08, 0.08, 0.08))

    def both_sides(half):
        """Draw half() mirrored for the left side of the bow, then as it is
        for the right."""
        for side in (-1, 1):
            ctx.save()
            ctx.scale(side, 1)
            half()
            ctx.restore()

    def tail():
        ctx.move_to(0.0, 0.02 * s)
        ctx.curve_to(0.18 * s, 0.25 * s, 0.32 * s, 0.42 * s, 0.40 * s, 0.74 * s)
        ctx.line_to(0.50 * s, 0.60 * s)     # V notch
        ctx.line_to(0.62 * s, 0.70 * s)
        ctx.curve_to(0.52 * s, 0.38 * s, 0.34 * s, 0.14 * s, 0.10 * s, -0.04 * s)
        ctx.close_path()
        g = cairo.LinearGradient(0, 0, 0.5 * s, 0.7 * s)
        g.add_color_stop_rgb(0, *dark)
        g.add_color_stop_rgb(0.45, *light)
        g.add_color_stop_rgb(1, *mid)
        ctx.set_source(g)
        ctx.fill()

    def back_loop():
        ctx.rotate(-0.55)
        ctx.move_to(0, 0)
        ctx.curve_to(0.15 * s, -0.5 * s, 0.72 * s, -0.62 * s, 0.80 * s, -0.26 * s)
        ctx.curve_to(0.86 * s, 0.02 * s, 0.45 * s, 0.12 * s, 0, 0.03 * s)
        ctx.close_path()
        g = cairo.LinearGradient(0, -0.6 * s, 0.2 * s, 0.1 * s)
        g.add_color_stop_rgb(0.0, *_rgb(rc, 0.92))
        g.add_color_stop_rgb(1.0, *_rgb(rc, 0.62))
        ctx.set_source(g)
        ctx.fill()

    def loop():
        ctx.move_to(0, 0)
        ctx.curve_to(0.20 * s, -0.62 * s, 0.92 * s, -0.78 * s, 1.02 * s, -0.34 * s)
        ctx.curve_to(1.10 * s, 0.02 * s, 0.55 * s, 0.18 * s, 0, 0.04 * s)
        ctx.close_path()
        g = cairo.LinearGradient(0, -0.7 * s, 0.2 * s, 0.15 * s)
        g.add_color_stop_rgb(0.0, *light)
        g.add_color_stop_rgb(0.5, *mid)
        g.add_color_stop_rgb(1.0, *dark)
        ctx.set_source(g)
        ctx.fill()
        # the inside of the loop, in shadow
        ctx.move_to(0.10 * s, -0.05 * s)
        ctx.curve_to(0.30 * s, -0.42 * s, 0.78 * s, -0.50 * s, 0.86 * s, -0.30 * s)
        ctx.curve_to(0.80 * s, -0.16 * s, 0.45 * s, -0.08 * s, 0.10 * s, -0.05 * s)
        ctx.close_path()
        g = cairo.LinearGradient(0.1 * s, 0, 0.86 * s, 0)
        g.add_color_stop_rgb(0.0, *_rgb(rc, FILL_COL * 0.62))
        g.add_color_stop_rgb(1.0, *_rgb(rc, FILL_COL * 0.82))
        ctx.set_source(g)
        ctx.fill()
        # satin sheen along the outer curve
        ctx.set_line_width(max(1.0, 0.035 * s))
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.move_to(0.22 * s, -0.5 * s)
        ctx.curve_to(0.45 * s, -0.68 * s, 0.86 * s, -0.66 * s, 0.97 * s, -0.40 * s)
        ctx.stroke()
        # a fold crease
        ctx.set_line_width(max(0.8, 0.02 * s))
        ctx.set_source_rgba(*_rgb(rc, 0.55), 0.5)
        ctx.move_to(0.08 * s, 0.0)
        ctx.curve_to(0.4 * s, 0.02 * s, 0.8 * s, -0.05 * s, 1.0 * s, -0.22 * s)
        ctx.stroke()

    # tails, hanging over the lid
    both_sides(tail)
    # back loops, standing up behind the front pair
    both_sides(back_loop)
    # loops
    both_sides(loop)
    # knot
    ctx.save()
    ctx.scale(0.17 * s, 0.16 * s)
    ctx.arc(0, -0.1, 1, 0, 2 * math.pi)
    ctx.restore()
    g = cairo.RadialGradient(-0.05 * s, -0.1 * s, 0.01 * s, 0, -0.02 * s, 0.2 * s)
    g.add_color_stop_rgb(0, *_rgb(rc, 1.1, (0.1, 0.1, 0.1)))
    g.add_color_stop_rgb(1, *_rgb(rc, 0.75))
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()


def _box_shadow_masks(box):
    """(contact, cast) shadow polygons of a box on the floor, in screen space."""
    base = [box.pt(u, 0, w) for u, w in ((-0.52, -0.53), (0.53, -0.53), (0.53, 0.52), (-0.52, 0.52))]
    tops = [p + box.ay for p in base]
    cast = []
    for p in tops:
        t = p[1] / LIGHT[1]
        cast.append(np.array([p[0] - LIGHT[0] * t, 0.0, p[2] - LIGHT[2] * t]))
    allp = [project(p) for p in base + cast]
    # convex hull (gift wrapping) of the screen points
    pts = sorted(set(allp))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    hull = lower[:-1] + upper[:-1]
    return [project(p) for p in base], hull


def _draw_box(ctx, box, rng):
    faces = box.faces()
    if _MIRROR[0]:
        faces = [f for f in faces if f[0] != "top"]
    if box.c[1] > 0 and not _MIRROR[0]:
        # soft contact shadow on the lid it stands on (stacked copies)
        for k in range(8):
            g = 1.0 + 0.05 * k
            pts = [box.pt(u * g, 0, w * g) + np.array([-12.0 * k, 0, 10.0 * k])
                   for u, w in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5))]
            _path(ctx, pts)
            ctx.set_source_rgba(0.45, 0.25, 0.28, 0.07)
            ctx.fill()
    for f in faces:
        _face_fill(ctx, box, *f)
        _face_pattern(ctx, box, *f, rng)
    for name, o, U, V, n in faces:
        if name == "top":
            if box.ribbons >= 1:
                _ribbon_band(ctx, box, o, U, V, n, name, along_u=False)
            if box.ribbons >= 2:
                _ribbon_band(ctx, box, o, U, V, n, name, along_u=True)
        else:
            # ribbons run down the middle of each side face
            if name in ("front", "back") and box.ribbons >= 1:
                _ribbon_band(ctx, box, o, U, V, n, name, along_u=False)
            if name in ("left", "right") and box.ribbons >= 2:
                _ribbon_band(ctx, box, o, U, V, n, name, along_u=False)
    _edge_highlights(ctx, box, faces)
    if box.bow > 0 and not _MIRROR[0]:
        _bow(ctx, box, rng)


class HatBox:
    """A round box with a lid."""

    def __init__(self, cx, cz, r, h, paper, lid, ribbon):
        self.c = np.array([cx, 0.0, cz])
        self.r, self.h = r, h
        self.paper, self.lid, self.ribbon = paper, lid, ribbon

    def depth(self):
        return depth(self.c + np.array([0, self.h / 2, 0]))

    def ellipse(self, y):
        """Screen ellipse (centre, rx, ry) of the horizontal circle at height y."""
        c = self.c + np.array([0, y, 0])
        pc = project(c)
        px = project(c + np.array([self.r, 0, 0]))
        pz_f = project(c + np.array([0, 0, -self.r]))
        pz_b = project(c + np.array([0, 0, self.r]))
        rx = abs(px[0] - pc[0])
        ry = abs(pz_f[1] - pz_b[1]) / 2
        cy = (pz_f[1] + pz_b[1]) / 2
        return (pc[0], cy), rx, ry


def _draw_hatbox(ctx, hb):
    lid_h = hb.h * 0.24
    (c0, rx0, ry0) = hb.ellipse(0)
    (c1, rx1, ry1) = hb.ellipse(hb.h - lid_h)
    (c2, rx2, ry2) = hb.ellipse(hb.h)
    k_side = 0.78

    def side(ctx, ca, rxa, rya, cb, rxb, ryb, col, k, grow=1.0):
        """Drum wall between the ellipse at the bottom (ca) and top (cb)."""
        ctx.save()
        ctx.new_path()
        # front half of the bottom ellipse, then back along the top one
        paint.ellipse(ctx, *ca, rxa * grow, rya * grow, end=math.pi)
        paint.ellipse(ctx, *cb, rxb * grow, ryb * grow, start=math.pi, end=2 * math.pi)
        ctx.close_path()
        g = cairo.LinearGradient(ca[0] - rxa * grow, 0, ca[0] + rxa * grow, 0)
        g.add_color_stop_rgb(0.0, *_rgb(col, k * 1.12))
        g.add_color_stop_rgb(0.3, *_rgb(col, k * 1.05))
        g.add_color_stop_rgb(0.75, *_rgb(col, k * 0.88))
        g.add_color_stop_rgb(1.0, *_rgb(col, k * 0.72))
        ctx.set_source(g)
        ctx.fill()
        ctx.restore()

    side(ctx, c0, rx0, ry0, c1, rx1, ry1, hb.paper, k_side)
    # vertical ribbon on the front of the drum
    ctx.save()
    ctx.rectangle(c0[0] - rx0 * 0.09, c1[1], rx0 * 0.18, c0[1] + ry0 - c1[1])
    ctx.clip()
    side(ctx, c0, rx0, ry0, c1, rx1, ry1, hb.ribbon, 0.95)
    ctx.restore()
    # lid: slightly larger drum
    side(ctx, c1, rx1, ry1, c2, rx2, ry2, hb.lid, 0.85, grow=1.05)
    paint.ellipse(ctx, *c2, rx2 * 1.05, ry2 * 1.05)
    g = cairo.LinearGradient(c2[0] - rx2, c2[1] - ry2, c2[0] + rx2, c2[1] + ry2)
    g.add_color_stop_rgb(0, *_rgb(hb.lid, 1.08, (0.03, 0.03, 0.03)))
    g.add_color_stop_rgb(1, *_rgb(hb.lid, 0.95))
    ctx.set_source(g)
    ctx.fill()
    # ribbon over the lid (front-to-back band) and a small bow
    paint.ellipse(ctx, *c2, rx2 * 1.05, ry2 * 1.05)
    ctx.save()
    ctx.clip()
    ctx.rectangle(c2[0] - rx2 * 0.09, c2[1] - ry2 * 1.2, rx2 * 0.18, ry2 * 2.4)
    ctx.set_source_rgb(*_rgb(hb.ribbon, 1.05))
    ctx.fill()
    ctx.restore()
    ctx.save()
    ctx.rectangle(c2[0] - rx2 * 0.09, c1[1], rx2 * 0.18, c2[1] - c1[1] + ry1 * 1.1)
    ctx.clip()
    side(ctx, c1, rx1, ry1, c2, rx2, ry2, hb.ribbon, 0.92, grow=1.05)
    ctx.restore()
    fake = Box(hb.c[0], hb.c[2], hb.r * 1.6, hb.r * 1.6, hb.h, 0.0, hb.lid, hb.ribbon, bow=0.75)
    _bow(ctx, fake, None)


def _draw_reflections(items, rng):
    """Faint mirror images of the presents in the satin-finished floor."""
    surf, ctx = paint.cairo_layer(CW, CH)
    _MIRROR[0] = True
    try:
        for _, kind, it in items:
            if kind == "box" and it.c[1] > 0:
                continue
            ctx.push_group()
            if kind == "box":
                _draw_box(ctx, it, rng)
                y0 = project(it.c)[1]
                y1 = project(it.c + it.ay)[1]
            else:
                (c0, rx0, ry0) = it.ellipse(0)
                (c1, rx1, ry1) = it.ellipse(it.h)
                paint.ellipse(ctx, *c1, rx1, ry1, end=math.pi)
                ctx.line_to(c0[0] - rx0, c0[1])
                ctx.line_to(c0[0] + rx0, c0[1])
                ctx.close_path()
                ctx.set_source_rgb(*_rgb(it.paper, FILL_COL * 0.8))
                ctx.fill()
                y0, y1 = c0[1], c1[1] + ry1
            ctx.pop_group_to_source()
            g = cairo.LinearGradient(0, y0, 0, y0 + (y1 - y0) * 0.6)
            g.add_color_stop_rgba(0, 0, 0, 0, 1.0)
            g.add_color_stop_rgba(1, 0, 0, 0, 0.0)
            ctx.mask(g)
    finally:
        _MIRROR[0] = False
    return surf


def _bauble(arr, wx, wz, r, col, rng):
    """A glass bauble resting on the floor: shaded sphere with a window
    highlight, a warm floor bounce, tiny reflected fairy lights and a cap."""
    c = np.array([wx, r, wz])
    cx, cy = project(c)
    rs = FOCAL * r / depth(c)
    h, w = arr.shape[:2]
    # soft contact shadow first
    paint.glow(arr, cx + rs * 0.15, cy + rs * 0.95, rs * 0.55, (-0.22, -0.28, -0.27), 1.0, aspect=1.9)
    x0, x1 = max(0, int(cx - rs - 3)), min(w, int(cx + rs + 4))
    y0, y1 = max(0, int(cy - rs - 3)), min(h, int(cy + rs + 4))
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] - cy
    xx = np.arange(x0, x1, dtype=np.float32)[None, :] - cx
    d = np.sqrt(xx * xx + yy * yy)
    cover = np.clip(rs - d + 0.5, 0, 1)
    nx, ny = xx / rs, yy / rs
    nz = np.sqrt(np.clip(1 - nx * nx - ny * ny, 0, 1))
    col = np.asarray(col, np.float32)
    L = np.array([-0.55, -0.6, 0.58])
    L /= np.linalg.norm(L)
    ndl = np.clip(nx * L[0] + ny * L[1] + nz * L[2], 0, 1)
    base = col * (0.55 + 0.5 * ndl)[:, :, None] * FILL_COL.astype(np.float32)
    # fresnel rim picks up the pale room
    fres = (1 - nz) ** 3
    base = base + fres[:, :, None] * np.array([0.35, 0.30, 0.28], np.float32)
    # warm floor bounce along the bottom
    base = base + (np.clip(ny, 0, 1) ** 3 * 0.25)[:, :, None] * np.array([1.0, 0.85, 0.7], np.float32)
    # window reflection: a soft four-pane highlight upper left
    hx, hy = -0.38, -0.42
    win = np.exp(-(((nx - hx) / 0.16) ** 4 + ((ny - hy) / 0.2) ** 4))
    bars = 1 - 0.5 * (np.exp(-((nx - hx) / 0.018) ** 2) + np.exp(-((ny - hy) / 0.018) ** 2))
    base = base + (win * bars * 0.9)[:, :, None]
    base = base + (np.exp(-(((nx - 0.3) ** 2 + (ny + 0.5) ** 2) / 0.02)) * 0.2)[:, :, None]
    c3 = cover[:, :, None]
    arr[y0:y1, x0:x1] = arr[y0:y1, x0:x1] * (1 - c3) + base * c3
    # tiny reflected fairy lights
    for _ in range(5):
        a = rng.uniform(-2.6, -0.5)
        rr = rng.uniform(0.55, 0.85)
        paint.glow(arr, cx + math.cos(a) * rr * rs, cy + math.sin(a) * rr * rs * 0.8,
                   max(1.0, rs * 0.025), (1.0, 0.9, 0.7), 0.8)
    # cap and loop
    surf, ctx = paint.cairo_layer(w, h)
    capw, caph, top = paint.bauble_cap(ctx, cx, cy, rs, (0.30, 0.20), 0.55,
                                       (0.72, 0.58, 0.36), (0.98, 0.90, 0.70), (0.55, 0.42, 0.28))
    ctx.set_source_rgba(0.5, 0.38, 0.25, 0.6)
    ctx.set_line_width(max(1.0, rs * 0.012))
    for k in range(1, 5):
        x = cx - capw / 2 + capw * k / 5
        ctx.move_to(x, top)
        ctx.line_to(x, cy - rs + caph * 0.45)
    ctx.stroke()
    ctx.set_source_rgb(0.80, 0.68, 0.45)
    ctx.set_line_width(max(1.2, rs * 0.03))
    ctx.arc(cx, cy - rs - caph * 0.75, rs * 0.09, math.pi * 0.9, math.pi * 2.1)
    ctx.stroke()
    paint.composite(arr, surf, blur=0.6)


def _hatbox_shadow(hb):
    (c0, rx0, ry0) = hb.ellipse(0)
    return c0, rx0, ry0


# ---------------------------------------------------------------------------
# lights
# ---------------------------------------------------------------------------

def _garland_points(rng, z, y_hang, sag, x0, x1, n_swags, spacing):
    pts = []
    for s in range(n_swags):
        a = x0 + (x1 - x0) * s / n_swags
        b = x0 + (x1 - x0) * (s + 1) / n_swags
        L = b - a
        n = int(L / spacing)
        for i in range(n):
            t = (i + 0.5) / n
            x = a + L * t
            y = y_hang - sag * 4 * t * (1 - t)
            pts.append((x, y, z))
    return pts


def _bokeh_disc(arr, x, y, r, col, energy, edge=None, rim=0.35):
    h, w = arr.shape[:2]
    edge = edge or max(1.5, r * 0.08)
    x0, x1 = max(0, int(x - r - 3 * edge)), min(w, int(x + r + 3 * edge) + 1)
    y0, y1 = max(0, int(y - r - 3 * edge)), min(h, int(y + r + 3 * edge) + 1)
    if x0 >= x1 or y0 >= y1:
        return
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] - y
    xx = np.arange(x0, x1, dtype=np.float32)[None, :] - x
    d = np.sqrt(xx * xx + yy * yy)
    cover = np.clip((r - d) / edge + 0.5, 0, 1)
    q = np.clip(d / r, 0, 1)
    body = 0.85 + rim * paint.smoothstep(0.7, 1.0, q) ** 2
    arr[y0:y1, x0:x1] += (cover * body * energy)[:, :, None] * np.asarray(col, np.float32)


def _far_garland(arr, rng):
    """Fairy lights strung in swags across the back of the room (out of
    focus, so each bulb is a soft disc)."""
    anchors = [(-160, 150), (560, 110), (1260, 170), (2180, 90)]
    sags = [210, 190, 240]
    wire = []
    for (a, b), sag in zip(zip(anchors[:-1], anchors[1:]), sags):
        L = math.hypot(b[0] - a[0], b[1] - a[1])
        n = int(L / 58)
        for i in range(n):
            t = (i + 0.5) / n
            wire.append((a[0] + (b[0] - a[0]) * t,
                         a[1] + (b[1] - a[1]) * t + sag * 4 * t * (1 - t)))
    h, w = arr.shape[:2]
    surf, ctx = paint.cairo_layer(w, h)
    ctx.set_source_rgba(0.50, 0.38, 0.32, 0.30)
    ctx.set_line_width(4)
    paint.polyline(ctx, wire)
    ctx.stroke()
    paint.composite(arr, surf, blur=5)
    warm = [(1.0, 0.78, 0.46), (1.0, 0.84, 0.58), (1.0, 0.72, 0.50), (1.0, 0.88, 0.70)]
    for (x, y) in wire:
        c = warm[int(rng.integers(len(warm)))]
        y += rng.uniform(-6, 14)
        x += rng.uniform(-8, 8)
        paint.glow(arr, x, y, 70, c, 0.09)
        _bokeh_disc(arr, x, y, rng.uniform(20, 30), c, rng.uniform(0.35, 0.55))


def _catmull(pts, n_per):
    out = []
    P = [pts[0]] + list(pts) + [pts[-1]]
    for i in range(1, len(P) - 2):
        p0, p1, p2, p3 = (np.asarray(P[j], np.float64) for j in (i - 1, i, i + 1, i + 2))
        for k in range(n_per):
            t = k / n_per
            out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                              + (-p0 + 3 * p1 - 3 * p2 + p3) * t ** 3))
    out.append(np.asarray(pts[-1], np.float64))
    return out


def _floor_string(arr, rng):
    """A string of tiny lights lying on the floor in front of the presents,
    in focus: thin wire, warm bulbs, glow and little pools of light."""
    ctrl = [(-1700, 20, -520), (-1250, 20, -470), (-950, 20, -640), (-620, 20, -610),
            (-380, 20, -860), (-60, 20, -960), (250, 20, -880), (480, 20, -1000),
            (760, 20, -760), (900, 20, -520), (1150, 20, -420), (1500, 20, -560),
            (1900, 20, -450)]
    curve = _catmull(ctrl, 24)
    pts2 = [project(p) for p in curve]
    h, w = arr.shape[:2]
    # light pools on the floor first
    lengths = [0.0]
    for i in range(1, len(curve)):
        lengths.append(lengths[-1] + np.linalg.norm(curve[i] - curve[i - 1]))
    bulbs = []
    s = 30.0
    while s < lengths[-1]:
        i = int(np.searchsorted(lengths, s))
        i = min(i, len(curve) - 1)
        bulbs.append(curve[i])
        s += 150.0
    # screen position and scale of each bulb
    spots = [project(b) + (FOCAL / depth(b),) for b in bulbs]
    warm = (1.0, 0.72, 0.38)
    for x, y, sc in spots:
        paint.glow(arr, x, y + 3 * sc, 38 * sc, warm, 0.07, aspect=2.0)
    # the wire
    surf, ctx = paint.cairo_layer(w, h)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(0.55, 0.42, 0.26, 0.9)
    ctx.set_line_width(2.4)
    paint.polyline(ctx, pts2)
    ctx.stroke()
    ctx.set_source_rgba(0.95, 0.85, 0.65, 0.5)
    ctx.set_line_width(0.9)
    paint.polyline(ctx, [(p[0], p[1] - 0.8) for p in pts2])
    ctx.stroke()
    # tiny bulbs, each on a little stem
    for x, y, sc in spots:
        ang = rng.uniform(-0.9, 0.9)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(ang)
        ctx.set_source_rgb(0.62, 0.50, 0.34)
        ctx.rectangle(-3.0 * sc, -5 * sc, 6.0 * sc, 7 * sc)
        ctx.fill()
        ctx.restore()
    paint.composite(arr, surf, blur=0.6)
    for x, y, sc in spots:
        yb = y - 7 * sc
        c = (1.0, 0.86, 0.62)
        paint.glow(arr, x, yb, 3.6 * sc, (1.0, 0.96, 0.85), 1.6)
        paint.glow(arr, x, yb, 11 * sc, c, 0.35)
        paint.glow(arr, x, yb, 34 * sc, warm, 0.08)


def _near_garland(arr, rng):
    """A strand close to the lens along the top: big faint discs."""
    pts = _garland_points(rng, -1800, 2050, 260, -1500, 1700, 2, 170)
    for p in pts:
        x, y = project(p)
        c = (1.0, 0.82, 0.58) if rng.random() < 0.7 else (1.0, 0.72, 0.70)
        _bokeh_disc(arr, x + rng.uniform(-20, 20), y + rng.uniform(-20, 20),
                    rng.uniform(60, 95), c, rng.uniform(0.10, 0.20), edge=6, rim=0.5)
        paint.glow(arr, x, y, 120, c, 0.05)


def _floor_bokeh(arr, rng):
    """Out-of-focus glints in the foreground at the bottom of the frame."""
    for _ in range(9):
        x = rng.uniform(-50, CW + 50)
        y = rng.uniform(CH * 0.9, CH + 60)
        c = (1.0, 0.78, 0.48) if rng.random() < 0.6 else (1.0, 0.68, 0.66)
        _bokeh_disc(arr, x, y, rng.uniform(50, 110), c, rng.uniform(0.05, 0.09), edge=8, rim=0.4)


# ---------------------------------------------------------------------------

def _scene_boxes():
    blush = paint.hex_color("#eab6b6")
    rose = paint.hex_color("#d78f98")
    dusty = paint.hex_color("#c98690")
    cream = paint.hex_color("#f6ecdd")
    ivory = paint.hex_color("#fbf5ec")
    gold_rib = paint.hex_color("#d6a866")
    champ = paint.hex_color("#e6cf9f")
    white_rib = paint.hex_color("#fcecd8")
    rose_rib = paint.hex_color("#c46e80")
    boxes = [
        # far back, slightly out of focus (drawn into the background pass)
        Box(-1050, 900, 420, 380, 360, 0.5, cream, gold_rib, "dots", pat_col=champ, bow=0.9),
        # the big blush box
        Box(-230, 170, 640, 540, 470, 0.32, blush, white_rib, ribbon_w=0.12, bow=0.0),
        # tall cream box with gold dots behind to the right
        Box(380, 470, 380, 380, 700, -0.28, cream, gold_rib, "dots", pat_col=champ, ribbon_w=0.14, bow=1.0),
        # champagne-gold metallic box front right
        Box(640, -230, 320, 300, 260, 0.62, champ, rose_rib, metallic=True, ribbon_w=0.16, bow=1.1),
        # flat striped rose box front left
        Box(-760, -250, 520, 380, 170, -0.22, rose, white_rib, "stripes", pat_col=paint.hex_color("#e7aab2"),
            ribbon_w=0.12, bow=0.8, ribbons=1),
        # small cube stacked on the big box
        Box(-250, 130, 300, 300, 270, 0.78, ivory, rose_rib, "stars", pat_col=paint.hex_color("#e8c9a0"),
            y0=470, ribbon_w=0.15, bow=1.0),
    ]
    hb = HatBox(140, -520, 190, 230, dusty, rose, gold_rib)
    return boxes, hb


def render(width: int, height: int):
    rng = np.random.default_rng(SEED + 1)
    arr = _room(rng)
    _floor(arr, rng)
    boxes, hb = _scene_boxes()

    # background presents and shadows are part of the soft background pass
    bg_box = boxes[0]
    surf, ctx = paint.cairo_layer(CW, CH)
    base, hull = _box_shadow_masks(bg_box)
    for p, a in ((hull, 0.25), (base, 0.35)):
        paint.polygon(ctx, p)
        ctx.set_source_rgba(0.45, 0.28, 0.28, a)
        ctx.fill()
    _draw_box(ctx, bg_box, rng)
    paint.composite(arr, surf, blur=3)

    # depth of field on the room: wall and far floor soft, near floor sharp
    far = paint.gaussian_blur(arr, 11)
    mid = paint.gaussian_blur(arr, 4)
    yy = np.arange(CH, dtype=np.float32)[:, None]
    t_far = 1 - paint.smoothstep(project((0, 0, 900))[1], project((0, 0, 100))[1], yy)
    t_near = paint.smoothstep(project((0, 0, -900))[1], project((0, 0, -1800))[1], yy)
    sharp = arr
    arr = mid * (1 - t_far[:, :, None]) + far * t_far[:, :, None]
    arr = arr * (1 - t_near[:, :, None]) + paint.gaussian_blur(sharp, 9) * t_near[:, :, None]
    in_focus = (1 - t_far) * (1 - t_near)
    arr = arr * (1 - in_focus[:, :, None] * 0.6) + sharp * (in_focus[:, :, None] * 0.6)

    _far_garland(arr, np.random.default_rng(SEED + 2))
    # soft bokeh in the room behind
    paint.bokeh(arr, np.random.default_rng(SEED + 3), 26, region=(0, 0, CW, CH * 0.55),
                radius=(18, 50), colors=((1.0, 0.86, 0.66), (1.0, 0.78, 0.78), (1.0, 0.92, 0.8)),
                strength=(0.04, 0.12), rim=0.4, softness=0.12, blur=1.5)

    # the presents, far to near
    items = [(b.depth(), "box", b) for b in boxes[1:]] + [(hb.depth(), "hat", hb)]
    items.sort(key=lambda t: -t[0])
    refl = _draw_reflections(items, np.random.default_rng(SEED + 4))
    paint.composite(arr, refl, opacity=0.32, blur=4)

    # shadows of the presents on the floor
    surf, ctx = paint.cairo_layer(CW, CH)
    csurf, cctx = paint.cairo_layer(CW, CH)
    for b in boxes[1:]:
        if b.c[1] > 0:
            continue
        base, hull = _box_shadow_masks(b)
        paint.polygon(ctx, hull)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        paint.polygon(cctx, base)
        cctx.set_source_rgba(1, 1, 1, 1)
        cctx.fill()
    c0, rx0, ry0 = _hatbox_shadow(hb)
    for c, s in ((ctx, 1.0), (cctx, 1.0)):
        paint.ellipse(c, c0[0] + (40 if c is ctx else 0), c0[1] + (10 if c is ctx else 0),
                      rx0 * (1.25 if c is ctx else 1.02), ry0 * (1.3 if c is ctx else 1.05))
        c.set_source_rgba(1, 1, 1, 1)
        c.fill()
    cast = paint.mask_from_layer(surf, 26)
    contact = paint.mask_from_layer(csurf, 7)
    tight = paint.mask_from_layer(csurf, 2.5)
    shadow_tint = np.array([0.72, 0.58, 0.58], np.float32)
    s = np.clip(cast * 0.55 + contact * 0.5 + tight * 0.35, 0, 0.9)[:, :, None]
    arr *= 1 - s * (1 - shadow_tint)


    surf, ctx = paint.cairo_layer(CW, CH)
    brng = np.random.default_rng(SEED + 4)
    for _, kind, it in items:
        if kind == "box":
            _draw_box(ctx, it, brng)
        else:
            _draw_hatbox(ctx, it)
    rgb, a = paint.layer_rgba(surf)
    # paper texture
    tex = paint.fbm(CW, CH, np.random.default_rng(SEED + 5), cell=3, octaves=2)
    rgb = rgb * (1 + 0.007 * tex)[:, :, None]
    paint.composite(arr, (rgb, a), blur=0.7)

    # window light haze drifting across from the left
    xx = np.arange(CW, dtype=np.float32)[None, :]
    beam = np.clip(1 - np.abs((xx - 0.35 * CW) * 0.8 + (yy - 0.3 * CH) * 0.9) / 700.0, 0, 1) ** 2
    arr += (beam * 0.025)[:, :, None] * np.array([1.0, 0.96, 0.9], np.float32)

    _floor_string(arr, np.random.default_rng(SEED + 8))
    brg = np.random.default_rng(SEED + 10)
    _bauble(arr, -470, -1080, 95, paint.hex_color("#f0d49c"), brg)
    _bauble(arr, 300, -1180, 72, paint.hex_color("#e7a4ac"), brg)
    _bauble(arr, 1020, -1060, 60, paint.hex_color("#f3e6d6"), brg)
    _near_garland(arr, np.random.default_rng(SEED + 6))
    _floor_bokeh(arr, np.random.default_rng(SEED + 7))

    arr = paint.bloom(arr, threshold=0.95, sigmas=(8, 30, 80), strength=0.16)
    paint.vignette(arr, strength=0.22, radius=0.8, softness=0.6)
    out = paint.supersampled_to(arr, width, height)
    return paint.finish(out, np.random.default_rng(SEED + 9),
                        grain=0.012, grain_size=0.6, knee=0.84, chroma=0.15)
