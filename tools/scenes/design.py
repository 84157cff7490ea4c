"""The 1024 x 768 design frame that the scenes are laid out in.

Shapes are placed in design units and drawn at any pixel size through a
``Scene``, which knows the canvas size and the design-space -> pixel mapping.
"""

import math

import numpy as np

from . import paint

DW, DH = 1024.0, 768.0


class Scene:
    """Holds the canvas size and the design-space -> pixel mapping."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.sx, self.sy = width / DW, height / DH
        self.s = math.sqrt(self.sx * self.sy)

    def layer(self):
        """A transparent cairo layer of the canvas size, scaled so that it is
        drawn on in design units."""
        surf, ctx = paint.cairo_layer(self.w, self.h)
        ctx.scale(self.sx, self.sy)
        return surf, ctx

    def px(self, x, y):
        """Design coordinates -> pixel coordinates."""
        return x * self.sx, y * self.sy


class MirrorSphere:
    """Per-pixel geometry of a glossy sphere drawn in numpy.

    The sphere has radius ``r`` and centre (cx, cy) in design units; the
    arrays cover the pixel window [y0:y1, x0:x1] around it.  ``nx``, ``ny``,
    ``nz`` are the surface normal (nz toward the viewer), ``rx``, ``ry``,
    ``rz`` the view ray (0, 0, 1) reflected in the surface, and ``cover`` the
    antialiased coverage of the disc.
    """

    def __init__(self, sc, cx, cy, r):
        self.x0 = int(max(0, (cx - r - 2) * sc.sx))
        self.x1 = int(min(sc.w, (cx + r + 2) * sc.sx))
        self.y0 = int(max(0, (cy - r - 2) * sc.sy))
        self.y1 = int(min(sc.h, (cy + r + 2) * sc.sy))
        yy = np.arange(self.y0, self.y1, dtype=np.float32)[:, None] / sc.sy
        xx = np.arange(self.x0, self.x1, dtype=np.float32)[None, :] / sc.sx
        nx = (xx - cx) / r
        ny = (yy - cy) / r
        d2 = nx * nx + ny * ny
        self.cover = np.clip((1.0 - np.sqrt(d2)) * r * sc.s + 0.5, 0, 1)
        nz = np.sqrt(np.clip(1 - d2, 0, 1))
        self.nx, self.ny, self.nz = nx, ny, nz
        self.rx, self.ry, self.rz = 2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1

    def empty(self):
        """True when the sphere lies wholly outside the canvas."""
        return self.x1 <= self.x0 or self.y1 <= self.y0

    def blend_into(self, arr, col):
        """Lay the shaded colour ``col`` (window-sized) over ``arr``."""
        m = self.cover[..., None]
        region = arr[self.y0:self.y1, self.x0:self.x1]
        region[:] = region * (1 - m) + col * m

