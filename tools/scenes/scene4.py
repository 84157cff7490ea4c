"""Picture 4: a decorated Christmas tree with glowing baubles.

An emerald fir stands in a dim dark-green/teal room.  Its layered branches
are built from thousands of needle strokes and lit from inside by a spiral of
warm string lights; red and gold glass baubles reflect the room and the
lights; a golden star glows on top; a few wrapped presents wait at its foot
on a polished floor, and the room's own fairy lights melt into soft bokeh.

The picture is composed on a 4:3 canvas (the program shows every picture in
an 800 x 600 pane) at a supersampled size and resampled with Lanczos to the
requested size, so that round things look round on screen however the
delivered aspect ratio differs.  Grain is added after the final resample.
"""

import math

import cairo
import numpy as np

from . import paint
from .design import DH, MirrorSphere, Scene

EMERALD = (0.02, 0.19, 0.095)
WARM = (1.00, 0.72, 0.38)
RED = (0.85, 0.05, 0.06)
GOLD = (1.00, 0.76, 0.34)

TREE_X = 512.0
TREE_TOP = 118.0
TREE_BASE = 628.0
TREE_R = 255.0          # radius of the cone at its base


def cone_radius(y):
    """Radius of the tree at height y (design units), with a slight flare."""
    t = np.clip((y - TREE_TOP) / (TREE_BASE - TREE_TOP), 0, 1)
    return TREE_R * (t ** 0.92) * (1.0 + 0.05 * np.sin(t * 40.0) * t)


def cone_point(y, theta, inset=1.0):
    """(x, y_screen, z) for a point on the cone at height y and angle theta.
    theta = 0 faces the viewer; z in -1..1 is the depth (1 = nearest).
    A slight downward view makes the near side of each ring sit lower."""
    r = float(cone_radius(y)) * inset
    x = TREE_X + r * math.sin(theta)
    z = math.cos(theta)
    return x, y + r * 0.10 * z, z


# ---------------------------------------------------------------------------
# Room
# ---------------------------------------------------------------------------

def room(sc, rng):
    w, h, s = sc.w, sc.h, sc.s
    arr = paint.radial_gradient(w, h, *sc.px(512, 360), 700 * s, [
        (0.0, (0.055, 0.20, 0.185)), (0.4, (0.030, 0.13, 0.125)),
        (0.8, (0.012, 0.065, 0.065)), (1.0, (0.006, 0.035, 0.040))], aspect=1.25)
    # faint damask-like wallpaper: vertical bands of soft noise
    xs = np.arange(w, dtype=np.float32)[None, :] / sc.sx
    stripes = 0.5 + 0.5 * np.cos(xs / 38.0 * 2 * math.pi)
    n = paint.fbm(w, h, rng, cell=int(120 * s), octaves=4)
    arr *= (0.94 + 0.05 * stripes + 0.05 * n[:, :, None] * 0 + 0.06 * n)[:, :, None] \
        if False else (0.94 + 0.05 * stripes + 0.06 * n)[:, :, None]
    # warm light from the tree spilling on the wall behind it
    paint.glow(arr, *sc.px(512, 380), 250 * s, (0.55, 0.40, 0.20), 0.16, aspect=1.0)
    # out-of-focus fairy lights and reflections in the room
    bk = paint.new_canvas(w, h)
    paint.bokeh(bk, rng, 26, region=(0, 0, w * 0.3, h * 0.75), radius=(14 * s, 40 * s),
                colors=((1.0, 0.78, 0.45), (1.0, 0.66, 0.32), (0.7, 0.95, 0.85)),
                strength=(0.04, 0.14), rim=0.55, softness=0.10, blur=1.5 * s)
    paint.bokeh(bk, rng, 26, region=(w * 0.7, 0, w, h * 0.75), radius=(14 * s, 40 * s),
                colors=((1.0, 0.78, 0.45), (1.0, 0.66, 0.32), (0.7, 0.95, 0.85)),
                strength=(0.04, 0.14), rim=0.55, softness=0.10, blur=1.5 * s)
    paint.bokeh(bk, rng, 40, region=(0, 0, w, h * 0.7), radius=(5 * s, 12 * s),
                colors=((1.0, 0.82, 0.55), (0.85, 1.0, 0.9)), strength=(0.03, 0.10),
                rim=0.3, softness=0.25, blur=1.0 * s)
    # keep the middle, behind the tree, mostly clear
    d = paint.distance_field(w, h, *sc.px(512, 380), aspect=0.8) / s
    arr += bk * paint.smoothstep(150, 320, d)[:, :, None]
    return arr


def floor(sc, arr, rng):
    """Polished dark wooden floor with boards, reflecting the tree's glow."""
    w, h, s = sc.w, sc.h, sc.s
    y0 = 600.0
    yy = np.arange(h, dtype=np.float32)[:, None] / sc.sy
    xx = np.arange(w, dtype=np.float32)[None, :] / sc.sx
    t = np.clip((yy - y0) / (DH - y0), 0, 1)
    # boards converge toward a vanishing point above the tree
    vx, vy = 512.0, 260.0
    u = (xx - vx) / np.maximum(yy - vy, 1.0)
    board = np.abs(((u * 9.0) % 1.0) - 0.5)
    seams = paint.smoothstep(0.47, 0.5, board)
    g = paint.fbm(w // 6 + 2, h, rng, cell=int(8 * s) + 2, octaves=3)
    g = paint.resize(g, w, h)
    wood = np.array([0.17, 0.085, 0.045], np.float32) * (0.8 + 0.2 * g)[:, :, None]
    wood = wood * (1 - 0.45 * seams)[:, :, None]
    # glow of the tree reflected on the varnish
    refl = np.exp(-((xx - 512) / 260.0) ** 2) * np.exp(-t * 2.2)
    wood = wood * (0.45 + 0.9 * refl)[:, :, None] + (refl * 0.06)[:, :, None] * \
        np.array(WARM, np.float32)
    m = paint.smoothstep(y0 - 6, y0 + 10, yy)[:, :, None]
    arr[:] = arr * (1 - m) + wood * m
    # skirting board line at the foot of the wall
    band = np.exp(-((yy - y0 + 2) / 2.5) ** 2)[:, :, None]
    arr *= (1 - 0.5 * band)
    return arr


# ---------------------------------------------------------------------------
# Tree
# ---------------------------------------------------------------------------

def make_lights(rng):
    """String lights along a helix around the cone: (x, y, z, brightness)."""
    out = []
    turns = 6.5
    n = 120
    for i in range(n):
        t = (i + 0.5) / n
        y = TREE_TOP + 35 + t * (TREE_BASE - TREE_TOP - 60)
        theta = t * turns * 2 * math.pi + 0.6
        # the garland sags between the points it hangs from
        sag = 8.0 * abs(math.sin(theta * 3.0))
        x, ys, z = cone_point(y + sag, theta, inset=0.93)
        out.append((x + rng.uniform(-3, 3), ys, z, rng.uniform(0.75, 1.0)))
    return out


def make_baubles(rng):
    """Bauble placements: (x, y, z, radius, kind) kind 'red' or 'gold'."""
    out = []
    tries = 0
    while len(out) < 42 and tries < 4000:
        tries += 1
        t = rng.random() ** 0.8
        y = TREE_TOP + 55 + t * (TREE_BASE - TREE_TOP - 90)
        theta = rng.uniform(-math.pi * 0.47, math.pi * 0.47)
        x, ys, z = cone_point(y, theta, inset=0.97)
        r = (11 + 13 * t) * rng.uniform(0.8, 1.15)
        ok = True
        for (bx, by, bz, br, _k) in out:
            if math.hypot(bx - x, by - ys) < (br + r) * 1.25:
                ok = False
                break
        if ok:
            kind = 'red' if rng.random() < 0.55 else 'gold'
            out.append((x, ys + r * 0.6, z, r, kind))
    return out


def make_beads():
    """Gold bead garland hung in swags across the front of the tree:
    list of (x, y, z, radius)."""
    out = []
    for y0, span in ((250, 0.95), (365, 1.0), (480, 1.05)):
        # a few swags per row, each sagging between two hanging points
        cuts = np.linspace(-span * 1.25, span * 1.25, 4)
        for a0, a1 in zip(cuts[:-1], cuts[1:]):
            n = 46
            for i in range(n + 1):
                t = i / n
                theta = a0 + (a1 - a0) * t
                sag = 26.0 * 4 * t * (1 - t)
                yy = y0 + sag + 20 * theta * 0.3
                x, ys, z = cone_point(yy, theta, inset=1.0)
                out.append((x, ys, z, 2.3 + 0.6 * (yy - TREE_TOP) / 500))
    return out


def draw_beads(ctx, beads, zmin, zmax):
    for x, y, z, r in beads:
        if not (zmin <= z < zmax):
            continue
        k = 0.45 + 0.55 * max(0.0, z)
        g = cairo.RadialGradient(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r)
        g.add_color_stop_rgb(0, min(1, 1.0 * k + 0.2), min(1, 0.92 * k + 0.1), 0.62 * k)
        g.add_color_stop_rgb(0.5, 0.85 * k, 0.60 * k, 0.22 * k)
        g.add_color_stop_rgb(1, 0.25 * k, 0.14 * k, 0.04 * k)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()


def light_field(lights):
    """Closure giving warm light intensity at design coords from the bulbs."""
    pts = np.array([(x, y, b * (0.45 + 0.55 * max(0.0, z))) for x, y, z, b in lights],
                   np.float32)

    def at(x, y):
        d2 = (pts[:, 0] - x) ** 2 + (pts[:, 1] - y) ** 2
        return float(np.sum(pts[:, 2] / (1.0 + d2 / (34.0 ** 2))))
    return at


def frond(ctx, rng, x, y, ang, length, shade, lit, droop=0.25):
    """One branch tip: a twig with fine needles on both sides.  The needle
    colour is the emerald albedo times the light reaching it: a dim ambient
    term (darker deep inside the tree) plus warm light from nearby bulbs."""
    n = max(4, int(length / 1.7))
    ca, sa = math.cos(ang), math.sin(ang)
    pts = []
    for i in range(n + 1):
        u = i / n
        px = x + ca * length * u
        py = y + sa * length * u + droop * length * u * u
        pts.append((px, py))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    # twig
    ctx.set_source_rgb(0.06 * shade + 0.10 * lit, 0.05 * shade + 0.05 * lit, 0.02 * shade)
    ctx.set_line_width(0.9)
    paint.polyline(ctx, pts)
    ctx.stroke()
    nl = 4.0 + length * 0.14
    ctx.set_line_width(0.8)
    for i in range(1, n + 1):
        u = i / n
        px, py = pts[i]
        dx = pts[i][0] - pts[i - 1][0]
        dy = pts[i][1] - pts[i - 1][1]
        a0 = math.atan2(dy, dx)
        ln = nl * (0.6 + 0.4 * math.sin(math.pi * min(1.0, 0.25 + u)))
        for side in (-1, 1):
            a = a0 + side * rng.uniform(0.6, 1.1)
            ex = px + math.cos(a) * ln
            ey = py + math.sin(a) * ln
            up = 1.0 if -math.sin(a) > 0 else 0.75
            k = shade * up * rng.uniform(0.7, 1.3)
            amb = 0.06 + 0.40 * k
            wl = lit * rng.uniform(0.5, 1.2) * 0.55
            # emerald albedo under ambient + warm bulb light; tips a touch bluer
            ctx.set_source_rgb(min(1.0, 0.07 * (amb + 1.00 * wl)),
                               min(1.0, 0.46 * (amb + 0.75 * wl) + 0.02 * u * k),
                               min(1.0, 0.22 * (amb + 0.42 * wl) + 0.03 * u * k))
            ctx.move_to(px, py)
            ctx.line_to(ex, ey)
            ctx.stroke()


TIER_H = 60.0


def tree_fronds(rng, lights):
    """All fronds on the cone as (z, draw-args) for depth sorting.

    The tree is built in tiers: within each tier the fronds start close to
    the trunk and in shadow at the top, and reach out beyond the cone,
    drooping and catching the light, at the tier's lower edge.  That gives
    the scalloped, layered silhouette of a real fir."""
    at = light_field(lights)
    items = []
    y = TREE_TOP + 4
    lobes = {}
    while y < TREE_BASE + 8:
        tier = ((y - TREE_TOP) % TIER_H) / TIER_H
        ti = int((y - TREE_TOP) // TIER_H)
        if ti not in lobes:
            # each tier has a few longer main branches and a random overall reach
            lobes[ti] = (rng.uniform(0, 6.3), int(rng.integers(5, 8)), rng.uniform(0.95, 1.08))
        ph, nl, reach = lobes[ti]
        y_bottom = min(TREE_BASE, y - tier * TIER_H + TIER_H)
        r_env = float(cone_radius(y_bottom)) * (0.38 + 0.70 * tier ** 1.4) * reach
        r = max(4.0, r_env)
        count = int(2 * math.pi * r / 15) + 3
        for k in range(count):
            theta = (k + rng.uniform(-0.35, 0.35)) / count * 2 * math.pi
            inset = rng.uniform(0.8, 1.04) * (1.0 + 0.10 * math.cos(nl * theta + ph))
            rr = r * inset
            x = TREE_X + rr * math.sin(theta)
            z = math.cos(theta)
            ys = y + rr * 0.10 * z
            if z < -0.6:
                continue
            st = math.sin(theta)
            ang = math.atan2(0.30 + 0.70 * (1 - abs(st)), st)
            length = (14 + 0.13 * r) * rng.uniform(0.8, 1.2) * (0.6 + 0.5 * abs(st))
            droop = 0.10 + 0.55 * tier ** 1.5
            # light: upper part of a tier lies in the shadow of the one above
            shade = (0.25 + 0.75 * ((z + 1) / 2) ** 1.4) * (0.35 + 0.75 * tier ** 0.9)
            shade *= rng.uniform(0.8, 1.15)
            lit = min(1.0, at(x, ys) * 0.16)
            items.append((z, (x, ys, ang, length, shade, lit, droop)))
        y += 4.0 + 3.0 * (y - TREE_TOP) / (TREE_BASE - TREE_TOP)
    return items


def draw_bauble(sc, arr, x, y, r, kind, lights, rng):
    """Glossy glass sphere shaded as a tinted mirror of the room: teal walls,
    the warm glow of the tree, the floor, a soft key highlight and tiny
    images of nearby bulbs."""
    ball = MirrorSphere(sc, x, y, r)
    if ball.empty():
        return
    nx, ny, nz = ball.nx, ball.ny, ball.nz
    rx, ry, rz = ball.rx, ball.ry, ball.rz
    up = -ry
    room_c = np.array([0.10, 0.32, 0.30], np.float32)
    floor_c = np.array([0.20, 0.10, 0.05], np.float32)
    env = room_c * paint.smoothstep(-0.25, 0.5, up)[..., None] * 0.6 + \
        floor_c * paint.smoothstep(0.0, -0.6, up)[..., None]
    # the tree behind the viewer's shoulder reflects as warm green-gold
    env = env + np.exp(-(rz + 0.2) ** 2 / 0.5)[..., None] * np.array([0.30, 0.28, 0.10],
                                                                      np.float32)
    tint = np.array(RED if kind == 'red' else GOLD, np.float32)
    fres = (0.35 + 0.65 * (1 - nz) ** 1.5)[..., None]
    col = env * tint * 1.8 * (0.6 + 0.6 * fres)
    # diffuse body colour lit by the string lights
    lit = sum(b * max(0.0, zz) / (1.0 + ((lx - x) ** 2 + (ly - y) ** 2) / 60.0 ** 2)
              for lx, ly, zz, b in lights)
    col = col + tint * (0.10 + 0.06 * min(3.0, lit)) * nz[..., None] ** 0.7
    # soft key highlight (upper left) and a small sharp one
    kx, ky, kz = -0.45, -0.55, 0.70
    kd = np.clip(rx * kx + ry * ky + rz * kz, 0, 1)
    col = col + (kd ** 40 * 1.8 + kd ** 6 * 0.10)[..., None] * np.array([1.0, 0.95, 0.85],
                                                                         np.float32)
    # little reflected bulbs scattered over the sphere
    sr = np.random.default_rng(int(x * 7 + y * 13))
    for _ in range(5):
        a = sr.uniform(0, 2 * math.pi)
        rr = sr.uniform(0.4, 0.9)
        bx, by = math.cos(a) * rr, math.sin(a) * rr * 0.8 + 0.1
        spot = np.exp(-((nx - bx) ** 2 + (ny - by) ** 2) / (0.045 ** 2))
        col = col + (spot * 0.9 * sr.uniform(0.4, 1.0))[..., None] * np.array(WARM, np.float32)
    # darker rim (thin glass seen edge-on)
    col *= (0.55 + 0.45 * paint.smoothstep(0.0, 0.3, nz))[..., None]
    ball.blend_into(arr, col)

    # metal cap and thread
    surf, ctx = sc.layer()
    cw, ch, top = paint.bauble_cap(ctx, x, y, r, (0.36, 0.24), 0.5,
                                   (0.30, 0.26, 0.16), (0.95, 0.85, 0.55), (0.22, 0.16, 0.08))
    ctx.set_source_rgba(0.75, 0.62, 0.35, 0.7)
    ctx.set_line_width(0.7)
    ctx.move_to(x, top)
    ctx.line_to(x + rng.uniform(-2, 2), top - r * 0.6)
    ctx.stroke()
    paint.composite(arr, surf)


def draw_bulbs(sc, arr, lights, zmin, zmax):
    s = sc.s
    for x, y, z, b in lights:
        if not (zmin <= z < zmax):
            continue
        vis = 0.35 + 0.65 * max(0.0, z)
        px, py = sc.px(x, y)
        paint.glow(arr, px, py, 1.8 * s, (1.0, 0.95, 0.80), 1.8 * b * vis)
        paint.glow(arr, px, py, 6.0 * s, WARM, 0.40 * b * vis)
        paint.glow(arr, px, py, 20.0 * s, (1.0, 0.62, 0.28), 0.09 * b * vis)


def star(sc, arr, x, y, R):
    """Five-pointed gold star with bevelled facets, a bright glow and rays."""
    s = sc.s
    surf, ctx = sc.layer()
    inner = R * 0.42
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = R if i % 2 == 0 else inner
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
    for i in range(10):
        p0 = pts[i]
        p1 = pts[(i + 1) % 10]
        # facet brightness from its orientation relative to a light up-left
        mx, my = (p0[0] + p1[0]) / 2 - x, (p0[1] + p1[1]) / 2 - y
        ang = math.atan2(my, mx)
        k = 0.55 + 0.45 * math.cos(ang - (-2.3))
        k = k * (1.0 if i % 2 == 0 else 0.78)
        ctx.move_to(x, y)
        ctx.line_to(*p0)
        ctx.line_to(*p1)
        ctx.close_path()
        ctx.set_source_rgb(min(1, 1.0 * k + 0.1), min(1, 0.78 * k + 0.05), 0.30 * k)
        ctx.fill()
    # thin bright edge
    paint.polygon(ctx, pts)
    ctx.set_source_rgba(1.0, 0.92, 0.6, 0.8)
    ctx.set_line_width(1.2)
    ctx.stroke()
    # glow behind the star first
    gx, gy = sc.px(x, y)
    paint.glow(arr, gx, gy, R * 1.3 * s, (1.0, 0.78, 0.40), 0.28, tail=0.05,
               tail_radius=R * 1.6 * s)
    paint.composite(arr, surf)
    # hot centre, sparkle and long soft rays
    paint.glow(arr, gx, gy, R * 0.22 * s, (1.0, 0.96, 0.85), 0.9)
    paint.glow(arr, gx, gy, R * 0.10 * s, (1.0, 0.90, 0.70), 0.5, aspect=26.0)
    paint.glow(arr, gx, gy, R * 1.5 * s, (1.0, 0.90, 0.70), 0.35, aspect=1.0 / 15.0)
    for a in (0.785, -0.785):
        # diagonal rays drawn as thin rotated gaussians
        h, w = arr.shape[:2]
        L = R * 1.6 * s
        x0, x1 = int(max(0, gx - L)), int(min(w, gx + L))
        y0, y1 = int(max(0, gy - L)), int(min(h, gy + L))
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] - gy
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] - gx
        along = xx * math.cos(a) + yy * math.sin(a)
        across = -xx * math.sin(a) + yy * math.cos(a)
        ray = np.exp(-(across / (R * 0.05 * s)) ** 2) * np.exp(-(along / L) ** 2 * 3.0)
        arr[y0:y1, x0:x1] += (ray * 0.35)[:, :, None] * np.array([1.0, 0.88, 0.6], np.float32)


def present(ctx, x, y, w, h, d, body, ribbon, light=1.0, pattern=None, pcol=None):
    """A wrapped box seen slightly from above: front, top and right faces,
    a ribbon cross and a bow.  (x, y) is the bottom-left front corner.
    ``pattern`` 'dots' or 'stripes' prints the wrapping paper in ``pcol``."""
    def shade(c, k):
        return tuple(min(1.0, v * k) for v in c)

    def flat(pts, col):
        """Fill the polygon through pts with the flat colour col."""
        paint.polygon(ctx, pts)
        ctx.set_source_rgb(*col)
        ctx.fill()
    dx, dy = d * 0.55, -d * 0.45
    # front, lit more on the side facing the tree
    ctx.rectangle(x, y - h, w, h)
    toward = 1.0 if x + w / 2 < TREE_X else -1.0
    g = cairo.LinearGradient(x if toward < 0 else x + w, y - h, x + w if toward < 0 else x, y)
    g.add_color_stop_rgb(0, *shade(body, 1.1 * light))
    g.add_color_stop_rgb(1, *shade(body, 0.55 * light))
    ctx.set_source(g)
    ctx.fill()
    if pattern:
        ctx.save()
        ctx.rectangle(x, y - h, w, h)
        ctx.clip()
        pc = pcol or (1, 1, 1)
        if pattern == 'dots':
            step = w / 7.0
            for i in range(-1, 9):
                for j in range(-1, int(h / step) + 2):
                    px_ = x + i * step + (step / 2 if j % 2 else 0)
                    py_ = y - h + j * step
                    ctx.arc(px_, py_, step * 0.16, 0, 2 * math.pi)
                    ctx.close_path()
            ctx.set_source_rgba(*pc, 0.55)
            ctx.fill()
        elif pattern == 'stripes':
            step = w / 9.0
            for i in range(-12, 12):
                ctx.move_to(x + i * step, y)
                ctx.line_to(x + i * step + h, y - h)
            ctx.set_line_width(step * 0.35)
            ctx.set_source_rgba(*pc, 0.35)
            ctx.stroke()
        # darken the pattern together with the face shading
        ctx.rectangle(x, y - h, w, h)
        g = cairo.LinearGradient(0, y - h, 0, y)
        g.add_color_stop_rgba(0, 0, 0, 0, 0.0)
        g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
        ctx.set_source(g)
        ctx.fill()
        ctx.restore()
    # side
    flat([(x + w, y), (x + w, y - h), (x + w + dx, y - h + dy), (x + w + dx, y + dy)],
         shade(body, 0.45 * light))
    # top
    flat([(x, y - h), (x + dx, y - h + dy), (x + w + dx, y - h + dy), (x + w, y - h)],
         shade(body, 1.25 * light))
    # ribbons
    rw = w * 0.12
    cx = x + w * 0.5
    ctx.rectangle(cx - rw / 2, y - h, rw, h)
    g = cairo.LinearGradient(cx - rw / 2, 0, cx + rw / 2, 0)
    g.add_color_stop_rgb(0, *shade(ribbon, 0.7 * light))
    g.add_color_stop_rgb(0.5, *shade(ribbon, 1.2 * light))
    g.add_color_stop_rgb(1, *shade(ribbon, 0.7 * light))
    ctx.set_source(g)
    ctx.fill()
    flat([(cx - rw / 2, y - h), (cx - rw / 2 + dx, y - h + dy),
          (cx + rw / 2 + dx, y - h + dy), (cx + rw / 2, y - h)], shade(ribbon, 1.3 * light))
    # side ribbon across the right face
    my = y - h * 0.5
    flat([(x + w, my - rw / 2), (x + w + dx, my - rw / 2 + dy),
          (x + w + dx, my + rw / 2 + dy), (x + w, my + rw / 2)], shade(ribbon, 0.6 * light))
    # top ribbon crossing
    tx0, ty0 = x + dx * 0.5, y - h + dy * 0.5
    flat([(tx0, ty0 - rw * 0.35), (tx0 + w, ty0 - rw * 0.35),
          (tx0 + w, ty0 + rw * 0.35), (tx0, ty0 + rw * 0.35)], shade(ribbon, 1.15 * light))
    # bow: two loops and tails
    bx, by = cx + dx * 0.5, y - h + dy * 0.5
    for sgn in (-1, 1):
        ctx.move_to(bx, by)
        ctx.curve_to(bx + sgn * w * 0.30, by - w * 0.28, bx + sgn * w * 0.34, by + w * 0.02,
                     bx, by)
        g = cairo.LinearGradient(bx, by - w * 0.25, bx, by)
        g.add_color_stop_rgb(0, *shade(ribbon, 1.35 * light))
        g.add_color_stop_rgb(1, *shade(ribbon, 0.7 * light))
        ctx.set_source(g)
        ctx.fill()
        ctx.move_to(bx, by)
        ctx.curve_to(bx + sgn * w * 0.08, by + w * 0.08, bx + sgn * w * 0.12, by + w * 0.14,
                     bx + sgn * w * 0.16, by + w * 0.2)
        ctx.set_line_width(rw * 0.55)
        ctx.set_source_rgb(*shade(ribbon, 0.9 * light))
        ctx.stroke()
    ctx.arc(bx, by, rw * 0.45, 0, 2 * math.pi)
    ctx.set_source_rgb(*shade(ribbon, 1.1 * light))
    ctx.fill()


# ---------------------------------------------------------------------------

def compose(cw, ch, rng):
    """Paint the whole picture on a cw x ch (4:3) float canvas."""
    sc = Scene(cw, ch)
    s = sc.s
    arr = room(sc, rng)
    floor(sc, arr, rng)

    lights = make_lights(rng)
    baubles = make_baubles(rng)
    fronds = tree_fronds(rng, lights)
    beads = make_beads()

    # soft shadow of the tree on the floor
    paint.glow(arr, *sc.px(TREE_X, TREE_BASE + 10), 230 * s, (-0.10, -0.10, -0.08), 0.6,
               aspect=2.4)

    # trunk and the deep, dark inside of the tree
    surf, ctx = sc.layer()
    ctx.rectangle(TREE_X - 14, TREE_BASE - 60, 28, 80)
    ctx.set_source_rgb(0.12, 0.07, 0.04)
    ctx.fill()
    ctx.move_to(TREE_X, TREE_TOP + 10)
    for k in range(41):
        yk = TREE_TOP + 10 + (TREE_BASE - TREE_TOP - 20) * k / 40
        ctx.line_to(TREE_X + float(cone_radius(yk)) * 0.8, yk)
    for k in range(40, -1, -1):
        yk = TREE_TOP + 10 + (TREE_BASE - TREE_TOP - 20) * k / 40
        ctx.line_to(TREE_X - float(cone_radius(yk)) * 0.8, yk)
    ctx.close_path()
    ctx.set_source_rgb(0.006, 0.035, 0.022)
    ctx.fill()
    paint.composite(arr, surf, blur=6 * s)

    # tree in depth slabs: fronds, then baubles and bulbs of that slab
    slabs = [(-1.01, -0.3), (-0.3, 0.1), (0.1, 0.3), (0.3, 0.45), (0.45, 0.6), (0.6, 0.72),
             (0.72, 0.82), (0.82, 0.9), (0.9, 0.96), (0.96, 1.01)]
    for zi, (z0, z1) in enumerate(slabs):
        surf, ctx = sc.layer()
        for z, args in fronds:
            if z0 <= z < z1:
                frond(ctx, rng, *args)
        # cast a little shadow from this slab onto what lies behind
        sh = paint.mask_from_layer(surf, blur=6 * s)
        arr *= (1 - 0.35 * np.roll(sh, int(4 * s), axis=0))[:, :, None]
        paint.composite(arr, surf)
        surf, ctx = sc.layer()
        draw_beads(ctx, beads, z0, z1)
        paint.composite(arr, surf)
        draw_bulbs(sc, arr, lights, z0, z1)
        for bx, by, bz, br, kind in sorted(baubles, key=lambda b: b[2]):
            if z0 <= bz < z1:
                draw_bauble(sc, arr, bx, by, br, kind, lights, rng)

    # warm inner glow of the whole tree
    paint.glow(arr, *sc.px(TREE_X, 430), 190 * s, (0.50, 0.36, 0.14), 0.09, aspect=0.65)

    star(sc, arr, TREE_X, TREE_TOP - 14, 42)

    # presents at the foot of the tree
    surf, ctx = sc.layer()
    present(ctx, 300, 700, 120, 84, 70, (0.58, 0.05, 0.06), (0.95, 0.75, 0.30), 0.95,
            'dots', (0.95, 0.78, 0.40))
    present(ctx, 590, 690, 96, 112, 60, (0.04, 0.26, 0.27), (0.85, 0.10, 0.10), 0.95,
            'stripes', (0.8, 0.95, 0.9))
    present(ctx, 440, 735, 150, 66, 56, (0.86, 0.76, 0.56), (0.70, 0.05, 0.08), 0.9,
            'stripes', (0.7, 0.1, 0.1))
    present(ctx, 705, 728, 90, 56, 50, (0.78, 0.56, 0.18), (0.08, 0.32, 0.18), 0.95,
            'dots', (0.45, 0.25, 0.05))
    sh = paint.mask_from_layer(surf, blur=10 * s)
    arr *= (1 - 0.5 * np.roll(sh, int(8 * s), axis=1))[:, :, None]
    paint.composite(arr, surf)
    # the tree's light falls on the presents from above
    paint.glow(arr, *sc.px(512, 640), 170 * s, (0.35, 0.24, 0.10), 0.18, aspect=2.0)

    arr = paint.bloom(arr, threshold=0.7, sigmas=(3 * s, 12 * s, 40 * s), strength=0.4)
    arr = paint.desaturate_highlights(arr, start=0.95, amount=0.4)
    paint.vignette(arr, strength=0.42, radius=0.88, softness=0.6)
    return arr


def render(width, height):
    rng = np.random.default_rng(4000 + 1)
    # compose on a supersampled 4:3 canvas, then squeeze to the delivery size
    cw = int(round(max(width, height * 4.0 / 3.0) * 1.2))
    ch = int(round(cw * 3.0 / 4.0))
    arr = compose(cw, ch, rng)
    arr = paint.supersampled_to(arr, width, height)
    return paint.finish(arr, rng, grain=0.011, grain_size=0.7, knee=0.8, shadows=0.7)
