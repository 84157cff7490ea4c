"""Shared drawing primitives for the greeting-card scene generators.

Conventions used throughout:

* A *canvas* is a float32 numpy array of shape (height, width, 3) holding RGB
  values nominally in 0..1.  Light may be added freely above 1.0; call
  ``soft_clip`` (or ``to_image``, which hard-clips) before output.
* Colours are (r, g, b) tuples in 0..1.
* Coordinates are in pixels, x to the right, y downwards, like cairo.
* Every function that needs randomness takes an explicit
  ``numpy.random.Generator`` so the scenes stay fully deterministic.
* Vector shapes are drawn with pycairo onto a transparent ARGB layer
  (``cairo_layer``) and then merged into a canvas with ``composite`` /
  ``add_layer``; glow, blur, grain and noise are done in numpy.
"""

import math

import cairo
import numpy as np
from PIL import Image


# ---------------------------------------------------------------------------
# Canvas basics and conversion
# ---------------------------------------------------------------------------

def new_canvas(width, height, color=(0.0, 0.0, 0.0)):
    """Return a (height, width, 3) float32 canvas filled with ``color``."""
    arr = np.empty((height, width, 3), np.float32)
    arr[:] = np.asarray(color, np.float32)
    return arr


def to_image(arr):
    """Convert a float canvas (values 0..1, clipped) to an 8-bit RGB PIL image."""
    a = np.clip(arr, 0.0, 1.0) * 255.0 + 0.5
    return Image.fromarray(a.astype(np.uint8), "RGB")


def from_image(img):
    """Convert a PIL image (any mode) to a float32 RGB canvas in 0..1."""
    return np.asarray(img.convert("RGB"), np.float32) / 255.0


def resize(arr, width, height, resample=Image.LANCZOS):
    """Resample a float array (H, W) or (H, W, C) to width x height.

    Works per channel in 32-bit float so values above 1.0 survive.
    Lanczos by default.
    """
    if arr.ndim == 2:
        im = Image.fromarray(np.ascontiguousarray(arr, np.float32), "F")
        return np.asarray(im.resize((width, height), resample), np.float32).copy()
    chans = [resize(arr[:, :, c], width, height, resample) for c in range(arr.shape[2])]
    return np.stack(chans, axis=2)


def mix(a, b, t):
    """Linear interpolation a + (b - a) * t (works on arrays, tuples or scalars)."""
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    return a + (b - a) * np.asarray(t, np.float32)


def smoothstep(e0, e1, x):
    """Hermite smoothstep of x between edges e0 and e1 (array or scalar)."""
    t = np.clip((np.asarray(x, np.float32) - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def hex_color(s):
    """'#rrggbb' -> (r, g, b) floats in 0..1."""
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------------------
# Gradients
# ---------------------------------------------------------------------------

def _interp_stops(t, stops):
    """Evaluate a colour ramp ``stops`` = [(pos, (r,g,b)), ...] at array t."""
    pos = np.array([p for p, _ in stops], np.float32)
    cols = np.array([c for _, c in stops], np.float32)
    out = np.empty(t.shape + (3,), np.float32)
    for c in range(3):
        out[..., c] = np.interp(t, pos, cols[:, c])
    return out


def vertical_gradient(width, height, stops):
    """Canvas with a top-to-bottom colour ramp.

    ``stops`` is a list of (position 0..1, colour) pairs, position 0 = top.
    """
    t = (np.arange(height, dtype=np.float32) + 0.5) / height
    col = _interp_stops(t, stops)  # (h, 3)
    return np.repeat(col[:, None, :], width, axis=1)


def radial_gradient(width, height, cx, cy, radius, stops, aspect=1.0):
    """Canvas with a radial colour ramp around (cx, cy).

    ``stops`` as for ``vertical_gradient`` with position 0 at the centre and
    1 at ``radius``; beyond that the last colour holds.  ``aspect`` > 1
    stretches the ellipse horizontally.
    """
    d = distance_field(width, height, cx, cy, aspect)
    return _interp_stops(np.clip(d / radius, 0.0, 1.0), stops)


def distance_field(width, height, cx, cy, aspect=1.0):
    """(H, W) float32 array of distance from (cx, cy); x distances are divided
    by ``aspect`` (so aspect > 1 gives horizontally stretched ellipses)."""
    y = np.arange(height, dtype=np.float32)[:, None] - cy
    x = (np.arange(width, dtype=np.float32)[None, :] - cx) / aspect
    return np.sqrt(x * x + y * y)


# ---------------------------------------------------------------------------
# Blur and glow
# ---------------------------------------------------------------------------

def _box_sizes(sigma, n=3):
    """Box widths whose n-fold convolution approximates a gaussian of sigma."""
    w_ideal = math.sqrt(12.0 * sigma * sigma / n + 1.0)
    wl = int(math.floor(w_ideal))
    if wl % 2 == 0:
        wl -= 1
    wu = wl + 2
    m_ideal = (12.0 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4.0)
    m = int(round(m_ideal))
    return [wl if i < m else wu for i in range(n)]


def _box_blur_axis(a, r, axis):
    """Box blur of radius r (width 2r+1) along ``axis`` with edge clamping."""
    if r <= 0:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge").astype(np.float64)
    c = np.cumsum(p, axis=axis)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def gaussian_blur(arr, sigma):
    """Gaussian blur (approximated by three box passes per axis) of a float
    array (H, W) or (H, W, C).  Edges are clamped.  Cost does not depend on
    sigma; sigma < 0.3 returns a copy.  For sigma < 2 an exact separable
    kernel is used instead."""
    arr = np.asarray(arr, np.float32)
    if sigma < 0.3:
        return arr.copy()
    if sigma < 2.0:
        rad = int(math.ceil(sigma * 3.0))
        k = np.exp(-0.5 * (np.arange(-rad, rad + 1, dtype=np.float32) / sigma) ** 2)
        k /= k.sum()
        out = arr
        for axis in (0, 1):
            pad = [(0, 0)] * arr.ndim
            pad[axis] = (rad, rad)
            p = np.pad(out, pad, mode="edge")
            acc = np.zeros_like(out)
            n = out.shape[axis]
            for i, kv in enumerate(k):
                acc += kv * np.take(p, np.arange(i, i + n), axis=axis)
            out = acc
        return out
    out = arr
    for w in _box_sizes(sigma):
        r = (w - 1) // 2
        out = _box_blur_axis(out, r, 0)
        out = _box_blur_axis(out, r, 1)
    return out


def glow(arr, x, y, radius, color, strength=1.0, tail=0.0, tail_radius=None,
         aspect=1.0):
    """Add a soft radial light to ``arr`` in place and return it.

    Intensity = strength * exp(-d^2 / (2 radius^2))  (gaussian core)
              + tail * 1 / (1 + (d / tail_radius)^2)  (long halo, optional).
    Only a bounding box around the light is touched, so many small glows are
    cheap.  ``aspect`` > 1 stretches the light horizontally.
    """
    h, w = arr.shape[:2]
    tail_radius = tail_radius or radius * 3.0
    ext = radius * 3.5
    if tail > 0:
        ext = max(ext, tail_radius * 12.0)
    x0 = max(0, int(x - ext * aspect))
    x1 = min(w, int(x + ext * aspect) + 1)
    y0 = max(0, int(y - ext))
    y1 = min(h, int(y + ext) + 1)
    if x0 >= x1 or y0 >= y1:
        return arr
    yy = np.arange(y0, y1, dtype=np.float32)[:, None] - y
    xx = (np.arange(x0, x1, dtype=np.float32)[None, :] - x) / aspect
    d2 = xx * xx + yy * yy
    f = strength * np.exp(-d2 / (2.0 * radius * radius))
    if tail > 0:
        f = f + tail / (1.0 + d2 / (tail_radius * tail_radius))
    arr[y0:y1, x0:x1] += f[:, :, None] * np.asarray(color, np.float32)
    return arr


def bloom(arr, threshold=0.8, sigmas=(4, 16, 48), strength=0.35):
    """Return arr plus a soft bloom of everything brighter than ``threshold``
    (sum of blurs at several sigmas, averaged, times ``strength``)."""
    lum = arr.max(axis=2, keepdims=True)
    bright = arr * np.clip((lum - threshold) / max(1e-6, 1.0 - threshold + 0.5), 0, None)
    acc = np.zeros_like(arr)
    for s in sigmas:
        acc += gaussian_blur(bright, s)
    return arr + acc * (strength / len(sigmas))


def soft_clip(arr, knee=0.75):
    """Tone-map values above ``knee`` smoothly toward 1.0 (below knee untouched).
    Keeps hue by compressing each channel; hot lights roll off to white-ish
    rather than clipping hard."""
    a = np.asarray(arr, np.float32)
    over = np.maximum(a - knee, 0.0)
    room = 1.0 - knee
    comp = knee + room * (1.0 - np.exp(-over / room))
    return np.where(a > knee, comp, a).astype(np.float32)


def desaturate_highlights(arr, start=0.9, amount=0.6):
    """Push very bright pixels toward white (like overexposed film), so that
    flame cores and light bulbs read as hot.  Returns a new array."""
    lum = arr.max(axis=2, keepdims=True)
    t = np.clip((lum - start) / max(1e-6, 1.5 - start), 0, 1) * amount
    return arr + (lum - arr) * t


def vignette(arr, strength=0.35, radius=0.85, softness=0.6, center=(0.5, 0.5)):
    """Darken the corners in place: multiply by 1 - strength * ramp, where the
    ramp starts at ``radius`` (in half-diagonal units) and takes ``softness``
    to reach full strength.  Returns arr."""
    h, w = arr.shape[:2]
    y = (np.arange(h, dtype=np.float32)[:, None] / h - center[1]) * 2.0
    x = (np.arange(w, dtype=np.float32)[None, :] / w - center[0]) * 2.0
    d = np.sqrt(x * x + y * y) / math.sqrt(2.0)
    f = 1.0 - strength * smoothstep(radius - softness, radius + softness * 0.5, d)
    arr *= f[:, :, None]
    return arr


# ---------------------------------------------------------------------------
# Noise and grain
# ---------------------------------------------------------------------------

def value_noise(width, height, rng, cell):
    """Smooth (H, W) noise in about -1..1 with features about ``cell`` pixels
    across (random grid upsampled bicubically)."""
    gw = max(2, int(math.ceil(width / cell)) + 3)
    gh = max(2, int(math.ceil(height / cell)) + 3)
    g = rng.standard_normal((gh, gw)).astype(np.float32)
    big = resize(g, gw * cell, gh * cell, Image.BICUBIC)
    ox = cell
    oy = cell
    return big[oy:oy + height, ox:ox + width] * 0.7


def fbm(width, height, rng, cell=256, octaves=5, persistence=0.5, lacunarity=2.0):
    """Fractal (multi-octave) value noise, (H, W) float32 normalised to roughly
    -1..1.  Good for smoke, haze, clouds, snow texture and wood grain."""
    out = np.zeros((height, width), np.float32)
    amp = 1.0
    total = 0.0
    c = float(cell)
    for _ in range(octaves):
        out += amp * value_noise(width, height, rng, max(2, int(round(c))))
        total += amp
        amp *= persistence
        c /= lacunarity
    return out / total * 1.6


def film_grain(arr, rng, amount=0.025, size=1.0, chroma=0.3, shadows=1.0):
    """Return a copy of arr with film grain added.

    ``amount``  standard deviation of the luminance grain (0..1 units).
    ``size``    grain softness (gaussian sigma of the noise, ~0.6..1.5).
    ``chroma``  fraction of per-channel (coloured) grain mixed in.
    ``shadows`` grain in darks relative to mid-tones (1 = uniform); grain is
    naturally reduced in highlights.
    Apply as the very last step, after any final resampling.
    """
    h, w = arr.shape[:2]
    mono = rng.standard_normal((h, w)).astype(np.float32)
    col = rng.standard_normal((h, w, 3)).astype(np.float32)
    if size > 0.35:
        mono = gaussian_blur(mono, size)
        col = gaussian_blur(col, size)
        norm = 1.0 / max(1e-3, float(mono.std()))
        mono *= norm
        col *= norm
    n = mono[:, :, None] * (1.0 - chroma) + col * chroma
    lum = np.clip(arr.mean(axis=2, keepdims=True), 0, 1)
    weight = shadows * (1.0 - lum) + 4.0 * lum * (1.0 - lum) + 0.15
    weight = np.clip(weight, 0.0, 1.2)
    return arr + n * amount * weight


# ---------------------------------------------------------------------------
# Cairo layers
# ---------------------------------------------------------------------------

def cairo_layer(width, height):
    """Return (surface, context) for a transparent ARGB32 cairo layer with
    best antialiasing switched on."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surf, ctx


def layer_rgba(surface):
    """Read a cairo ARGB32 surface as (rgb_premultiplied, alpha) float32 arrays,
    shapes (H, W, 3) and (H, W, 1), values 0..1."""
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    stride = surface.get_stride()
    buf = np.ndarray((h, stride // 4, 4), np.uint8, surface.get_data())[:, :w, :]
    f = buf.astype(np.float32) / 255.0
    rgb = f[:, :, [2, 1, 0]]  # cairo stores BGRA on little-endian
    alpha = f[:, :, 3:4]
    return rgb, alpha


def composite(arr, layer, opacity=1.0, blur=0.0):
    """Alpha-composite a layer over the canvas in place ("over" operator).

    ``layer`` is a cairo surface or an (rgb_premultiplied, alpha) pair.
    ``blur`` optionally softens the layer first (depth of field / haze).
    Returns arr.
    """
    rgb, a = layer_rgba(layer) if isinstance(layer, cairo.ImageSurface) else layer
    if blur > 0:
        rgb = gaussian_blur(rgb, blur)
        a = gaussian_blur(a, blur)
    if opacity != 1.0:
        rgb = rgb * opacity
        a = a * opacity
    arr *= (1.0 - a)
    arr += rgb
    return arr


def add_layer(arr, layer, gain=1.0, blur=0.0):
    """Add a layer's premultiplied colour to the canvas (additive light) in
    place; ``layer`` is a cairo surface or an (rgb, alpha) pair.  Returns arr."""
    rgb, _a = layer_rgba(layer) if isinstance(layer, cairo.ImageSurface) else layer
    if blur > 0:
        rgb = gaussian_blur(rgb, blur)
    arr += rgb * gain
    return arr


def mask_from_layer(surface, blur=0.0):
    """(H, W) float32 alpha mask of a cairo surface, optionally blurred."""
    _rgb, a = layer_rgba(surface)
    m = a[:, :, 0]
    return gaussian_blur(m, blur) if blur > 0 else m.copy()


def screen(arr, light):
    """Screen-blend ``light`` (array broadcastable to arr) onto arr; returns a
    new array.  Like additive light but never exceeds 1 for inputs in 0..1."""
    return 1.0 - (1.0 - arr) * (1.0 - np.clip(light, 0, 1))


# ---------------------------------------------------------------------------
# Cairo paths and small shapes
# ---------------------------------------------------------------------------

def bezier(p0, p1, p2, p3, t):
    """Point at parameter t (0..1) on the cubic bezier curve p0, p1, p2, p3."""
    a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
    return (a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
            a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1])


def ellipse(ctx, x, y, rx, ry, angle=0.0, start=0.0, end=2 * math.pi):
    """Add an ellipse centred on (x, y) with radii rx, ry, turned by ``angle``
    radians, to a cairo context's path; ``start`` and ``end`` (angles on the
    unit circle before scaling) draw only an arc of it."""
    ctx.save()
    ctx.translate(x, y)
    if angle:
        ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, start, end)
    ctx.restore()


def polyline(ctx, points):
    """Add an open path through the (x, y) ``points`` to a cairo context."""
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)


def polygon(ctx, points):
    """Add a closed path through the (x, y) ``points`` to a cairo context."""
    polyline(ctx, points)
    ctx.close_path()


def metal_cap(ctx, cx, y, cw, ch, dark, bright, shadow):
    """The metal cap of a bauble: a cw x ch cylinder (top edge at y, centred
    on cx) shaded by a horizontal gradient from ``dark`` on the left through
    ``bright`` to ``shadow`` on the right."""
    g = cairo.LinearGradient(cx - cw / 2, 0, cx + cw / 2, 0)
    g.add_color_stop_rgb(0, *dark)
    g.add_color_stop_rgb(0.35, *bright)
    g.add_color_stop_rgb(1, *shadow)
    ctx.rectangle(cx - cw / 2, y, cw, ch)
    ctx.set_source(g)
    ctx.fill()


def bauble_cap(ctx, cx, cy, r, size, lift, dark, bright, shadow):
    """The metal cap on a bauble of radius r centred on (cx, cy): ``size``
    (width, height) in radii, raised above the ball's top by ``lift`` of its
    own height, shaded as metal_cap. Returns the cap's width, height and top
    edge, for the grooves, loop or thread drawn on it."""
    cw, ch = r * size[0], r * size[1]
    top = cy - r - ch * lift
    metal_cap(ctx, cx, top, cw, ch, dark, bright, shadow)
    return cw, ch, top


# ---------------------------------------------------------------------------
# Particles: stars, snow, bokeh, sparks
# ---------------------------------------------------------------------------

def stars(arr, rng, count, region=None, size=(0.4, 1.4), color=(0.9, 0.93, 1.0),
          brightness=(0.25, 1.0), twinkle=0.08, mask=None):
    """Scatter ``count`` small stars in place.

    ``region`` = (x0, y0, x1, y1) in pixels (default whole canvas).
    ``size`` min/max gaussian radius of a star; brightness distribution is
    skewed so most stars are faint.  ``twinkle`` is the fraction of bright
    stars that get thin diffraction spikes.  ``mask`` optional (H, W) array
    multiplying star brightness (e.g. to fade stars near the horizon).
    Returns arr.
    """
    h, w = arr.shape[:2]
    x0, y0, x1, y1 = region or (0, 0, w, h)
    col = np.asarray(color, np.float32)
    for _ in range(count):
        x = rng.uniform(x0, x1)
        y = rng.uniform(y0, y1)
        t = rng.random() ** 3.0
        b = brightness[0] + (brightness[1] - brightness[0]) * t
        r = size[0] + (size[1] - size[0]) * t
        tint = col * (1.0 + rng.uniform(-0.12, 0.12, 3).astype(np.float32))
        if mask is not None:
            b *= float(mask[min(h - 1, int(y)), min(w - 1, int(x))])
        if b <= 0.01:
            continue
        glow(arr, x, y, r, tint, b)
        if t > 0.7 and rng.random() < twinkle * 4:
            glow(arr, x, y, r * 4.0, tint, b * 0.12)
            # faint four-point diffraction cross
            glow(arr, x, y, r * 0.8, tint, b * 0.22, aspect=7.0)
            glow(arr, x, y, r * 5.6, tint, b * 0.22, aspect=1.0 / 7.0)
    return arr


def falling_snow(arr, rng, count, radius=(0.6, 1.6), blur=0.0, alpha=0.9,
                 color=(0.95, 0.97, 1.0), region=None, streak=0.0, angle=0.25,
                 mask=None):
    """Draw one depth layer of falling snowflakes in place.

    Call several times, far to near: many tiny sharp flakes (small radius,
    blur 0, lower alpha) far away, then fewer large blurred flakes near the
    camera (radius 3..8, blur 2..5).  ``streak`` > 0 elongates flakes along
    the fall direction (``angle`` radians from vertical) to suggest motion.
    ``mask`` optional (H, W) array scaling flake opacity (e.g. fewer flakes
    in front of a bright window).  Returns arr.
    """
    h, w = arr.shape[:2]
    x0, y0, x1, y1 = region or (0, 0, w, h)
    surf, ctx = cairo_layer(w, h)
    pad = max(radius) * 3 + blur * 3
    for _ in range(count):
        x = rng.uniform(x0 - pad, x1 + pad)
        y = rng.uniform(y0 - pad, y1 + pad)
        r = radius[0] + (radius[1] - radius[0]) * rng.random() ** 1.5
        a = alpha * rng.uniform(0.45, 1.0)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(-angle)
        ctx.scale(1.0, 1.0 + streak * rng.uniform(0.6, 1.4))
        g = cairo.RadialGradient(0, 0, 0, 0, 0, r)
        g.add_color_stop_rgba(0.0, color[0], color[1], color[2], a)
        g.add_color_stop_rgba(0.55, color[0], color[1], color[2], a * 0.8)
        g.add_color_stop_rgba(1.0, color[0], color[1], color[2], 0.0)
        ctx.set_source(g)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()
    rgb, a = layer_rgba(surf)
    if blur > 0:
        rgb = gaussian_blur(rgb, blur)
        a = gaussian_blur(a, blur)
    if mask is not None:
        rgb = rgb * mask[:, :, None]
        a = a * mask[:, :, None]
    return composite(arr, (rgb, a))


def bokeh(arr, rng, count, region=None, radius=(8, 30), colors=((1.0, 0.8, 0.5),),
          strength=(0.08, 0.3), rim=0.35, softness=0.18, blur=1.5, mask=None):
    """Add out-of-focus light discs (additive) in place.

    Each disc has a flat body, a slightly brighter rim (``rim`` fraction extra)
    and a soft edge (``softness`` as a fraction of the radius).  ``colors`` is
    a sequence of colours picked at random.  ``mask`` optional (H, W) weight.
    Returns arr.
    """
    h, w = arr.shape[:2]
    x0, y0, x1, y1 = region or (0, 0, w, h)
    acc = np.zeros_like(arr)
    for _ in range(count):
        x = rng.uniform(x0, x1)
        y = rng.uniform(y0, y1)
        r = rng.uniform(radius[0], radius[1])
        s = rng.uniform(strength[0], strength[1])
        c = np.asarray(colors[int(rng.integers(len(colors)))], np.float32)
        bx0, bx1 = max(0, int(x - r - 3)), min(w, int(x + r + 4))
        by0, by1 = max(0, int(y - r - 3)), min(h, int(y + r + 4))
        if bx0 >= bx1 or by0 >= by1:
            continue
        yy = np.arange(by0, by1, dtype=np.float32)[:, None] - y
        xx = np.arange(bx0, bx1, dtype=np.float32)[None, :] - x
        d = np.sqrt(xx * xx + yy * yy) / r
        edge = 1.0 - smoothstep(1.0 - softness, 1.0, d)
        body = edge * (1.0 + rim * smoothstep(0.55, 0.95, d))
        if mask is not None:
            s *= float(mask[min(h - 1, int(y)), min(w - 1, int(x))])
        acc[by0:by1, bx0:bx1] += body[:, :, None] * c * s
    if blur > 0:
        acc = gaussian_blur(acc, blur)
    arr += acc
    return arr


def spark_trail(ctx, points, width, color, alpha=1.0, taper=True):
    """Stroke a polyline of (x, y) points on a cairo context as a glowing
    streak whose width and alpha fade from the last point (head) back to the
    first (tail) when ``taper`` is True.  Colour is (r, g, b)."""
    n = len(points)
    if n < 2:
        return
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(n - 1):
        t = (i + 1) / (n - 1) if taper else 1.0
        ctx.set_source_rgba(color[0], color[1], color[2], alpha * t)
        ctx.set_line_width(max(0.2, width * (0.25 + 0.75 * t)))
        ctx.move_to(*points[i])
        ctx.line_to(*points[i + 1])
        ctx.stroke()
    ctx.restore()


# ---------------------------------------------------------------------------
# Misc helpers
# ---------------------------------------------------------------------------

def finish(arr, rng, grain=0.02, grain_size=0.8, knee=0.78, chroma=0.3, shadows=1.0):
    """Typical last step: soft-clip highlights above ``knee``, add film grain
    (``grain``, ``grain_size``, ``chroma`` and ``shadows`` are film_grain's
    amount, size, chroma and shadows), return a PIL RGB image."""
    out = soft_clip(arr, knee)
    out = film_grain(out, rng, amount=grain, size=grain_size, chroma=chroma, shadows=shadows)
    return to_image(out)


def supersampled_to(arr, width, height):
    """Lanczos-resample a (typically larger, maybe differently shaped) float
    canvas to exactly width x height.  Use this to compose a picture at 4:3
    and deliver it at another aspect ratio."""
    return resize(arr, width, height, Image.LANCZOS)
