#!/usr/bin/env python3
"""Generates everything under samples/: a furnished two-storey flat in the JSON project format
and in the Kvml markup, and beside it a small catalogue laid out by URL path in the replies of
the product search, legacy asset and material services, with the models, material files and
textures that the flat asks for.

Run it from anywhere: `python3 samples/make_samples.py`. It uses the standard library only and
writes every file itself, so the output is the same on every run. Lengths are metres in this
script; the JSON project format gets centimetres, the markup metres.

Plan coordinates are those of the project formats: x to the right and y down the drawing, so a
turn by a positive angle runs clockwise on the drawing. An item turned by r degrees faces
(-sin r, cos r); a wall from a to b makes its openings turn by the angle of (b - a).
"""

import hashlib
import json
import math
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = "catalogue"

# The wall art pictures are the one place where a project names a full URL. The projects use
# this origin, which never resolves; whoever serves the catalogue replaces it in the project text
# with the origin of the server (the manifest says so too).
PLACEHOLDER_ORIGIN = "http://catalogue.invalid"

# Base URLs of the services, relative to the catalogue's root folder. The engine appends its own
# paths ("/products/ids", "/assets/slices/...", "/" + model + ".glb", ...) to each.
BASE_URLS = {
    "mediaBaseUrl": "/media",
    "gltfBaseUrl": "/gltf",
    "gltfLowQualityBaseUrl": "/gltf-low",
    "gltfHighQualityBaseUrl": "/gltf-high",
    "materialBaseUrl": "/materials",
    "thumbnailBaseUrl": "/thumbnails",
    "legacyAssetBaseUrl": "/legacy",
    "searchServiceUrl": "/search",
    "assetServiceUrl": "/assetservice",
}


# ---------------------------------------------------------------------------------------------
# Utilities


def stable_id(text, length):
    """A hexadecimal catalogue id that depends on the text only, like the opaque ids of the
    services."""
    return hashlib.sha1(text.encode()).hexdigest()[:length]


def hex_colour(text):
    """(r, g, b) in 0..1 from "#rrggbb"."""
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def r4(value):
    return round(value, 4)


def cm(value):
    """Metres to the centimetres of the JSON project format, without float noise."""
    value = round(value * 100.0, 2)
    return int(value) if value == int(value) else value


def facing(dx, dy):
    """The item rotation, in degrees, that turns an item's front towards the plan direction
    (dx, dy)."""
    angle = math.degrees(math.atan2(-dx, dy))
    return round(angle % 360.0, 3)


def wall_angle(a, b):
    """The rotation that the project readers give the openings of a wall from a to b."""
    return round(math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])), 4)


# ---------------------------------------------------------------------------------------------
# PNG


def png_bytes(width, height, pixels, channels=3):
    """pixels: bytes of rows from the top, `channels` bytes a pixel."""
    stride = width * channels
    raw = bytearray()
    for y in range(height):
        raw.append(1)  # filter "sub": smooth pictures compress better
        row = pixels[y * stride:(y + 1) * stride]
        previous = bytes(channels) + row[:-channels]
        raw.extend((c - p) & 255 for c, p in zip(row, previous))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    colour_type = {1: 0, 3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Picture:
    """An RGB raster to draw textures on."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width, self.height = width, height
        self.data = bytearray(bytes(int(c) for c in colour) * (width * height))

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.data[i:i + 3] = bytes(max(0, min(255, int(c))) for c in colour)

    def get(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                self.set(x, y, colour)

    def png(self):
        return png_bytes(self.width, self.height, bytes(self.data))


class Noise:
    """Smooth value noise on a repeating grid, so that textures tile without seams."""

    def __init__(self, seed, cells_x, cells_y):
        self.cells_x, self.cells_y = cells_x, cells_y
        state = seed * 2654435761 % 2**32 or 1
        self.values = []
        for _ in range(cells_x * cells_y):
            state = (state * 1103515245 + 12345) % 2**31
            self.values.append(state / 2**31)

    def at(self, u, v):
        """u, v in 0..1 over the whole picture; result in 0..1."""
        x, y = u * self.cells_x, v * self.cells_y
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

        def value(i, j):
            return self.values[(j % self.cells_y) * self.cells_x + (i % self.cells_x)]

        top = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx
        bottom = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx
        return top * (1 - fy) + bottom * fy


def shade(colour, factor):
    return tuple(c * factor for c in colour)


# ---------------------------------------------------------------------------------------------
# Meshes and GLB


def _sub(p, q):
    return (p[0] - q[0], p[1] - q[1], p[2] - q[2])


def _cross(p, q):
    return (p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0])


def _dot(p, q):
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]


def _normalise(p):
    length = math.sqrt(_dot(p, p)) or 1.0
    return (p[0] / length, p[1] / length, p[2] / length)


class Part:
    """Triangles of one material: positions, normals and texture coordinates in metres."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.indices = [], [], [], []

    def vertex(self, position, normal, uv):
        self.positions.append(tuple(position))
        self.normals.append(tuple(normal))
        self.uvs.append(tuple(uv))
        return len(self.positions) - 1

    def polygon(self, points, normal, uvs):
        """A flat convex polygon, wound counter-clockwise as seen from its normal's side."""
        geometric = _cross(_sub(points[1], points[0]), _sub(points[2], points[0]))
        if _dot(geometric, normal) < 0:
            points, uvs = points[::-1], uvs[::-1]
        first = [self.vertex(p, normal, uv) for p, uv in zip(points, uvs)]
        for i in range(1, len(first) - 1):
            self.indices += [first[0], first[i], first[i + 1]]

    def bounds(self):
        return ([min(p[i] for p in self.positions) for i in range(3)],
                [max(p[i] for p in self.positions) for i in range(3)])


class Shape:
    """A builder of low-polygon furniture from boxes and cylinders. y is up, the front faces +z,
    units are metres. Geometry goes to the current node, one Part per material."""

    def __init__(self):
        self.nodes = []  # (name, {material: Part}, light index or None)
        self.node("body")

    def node(self, name, light=None):
        self.nodes.append((name, {}, light))
        return self

    def part(self, material):
        return self.nodes[-1][1].setdefault(material, Part())

    def box(self, material, x0, x1, y0, y1, z0, z1):
        part = self.part(material)
        x0, x1 = sorted((x0, x1))
        y0, y1 = sorted((y0, y1))
        z0, z1 = sorted((z0, z1))
        faces = [
            ((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (2, 1)),
            ((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (2, 1)),
            ((0, 1, 0), [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 2)),
            ((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, 2)),
            ((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 1)),
            ((0, 0, -1), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 1)),
        ]
        for normal, corners, (u, v) in faces:
            part.polygon(corners, normal, [(p[u], -p[v]) for p in corners])
        return self

    def cylinder(self, material, centre, radius, length, axis="y", top_radius=None,
                 segments=16, caps=True):
        """A cylinder or truncated cone from `centre` (the middle of its bottom cap) along the
        positive `axis`."""
        part = self.part(material)
        top_radius = radius if top_radius is None else top_radius

        def place(x, y, z):
            # y-aligned local frame turned onto the axis by a proper rotation
            if axis == "x":
                x, y, z = y, -x, z
            elif axis == "z":
                x, y, z = x, -z, y
            return (centre[0] + x, centre[1] + y, centre[2] + z)

        def turn(x, y, z):
            if axis == "x":
                return (y, -x, z)
            if axis == "z":
                return (x, -z, y)
            return (x, y, z)

        slope = (radius - top_radius) / length
        ring = []
        for i in range(segments + 1):
            angle = 2 * math.pi * i / segments
            c, s = math.cos(angle), math.sin(angle)
            ring.append((c, s, _normalise((c, slope, s))))
        for i in range(segments):
            (c0, s0, n0), (c1, s1, n1) = ring[i], ring[i + 1]
            u0, u1 = i / segments * 2 * math.pi * radius, (i + 1) / segments * 2 * math.pi * radius
            quad = [place(radius * c0, 0, radius * s0), place(radius * c1, 0, radius * s1),
                    place(top_radius * c1, length, top_radius * s1),
                    place(top_radius * c0, length, top_radius * s0)]
            normals = [turn(*n0), turn(*n1), turn(*n1), turn(*n0)]
            uvs = [(u0, 0), (u1, 0), (u1, -length), (u0, -length)]
            outward = turn(*_normalise((c0 + c1, 0, s0 + s1)))
            geometric = _cross(_sub(quad[1], quad[0]), _sub(quad[2], quad[0]))
            order = [0, 1, 2, 3] if _dot(geometric, outward) > 0 else [3, 2, 1, 0]
            first = [part.vertex(quad[k], normals[k], uvs[k]) for k in order]
            part.indices += [first[0], first[1], first[2], first[2], first[3], first[0]]
        if caps:
            for y, r, sign in ((0.0, radius, -1), (length, top_radius, 1)):
                if r <= 0:
                    continue
                points = [place(r * c, y, r * s) for c, s, _ in ring[:-1]]
                part.polygon(points, turn(0, sign, 0), [(r * c, r * s) for c, s, _ in ring[:-1]])
        return self

    def bounds(self):
        lows, highs = [], []
        for _, parts, _ in self.nodes:
            for part in parts.values():
                low, high = part.bounds()
                lows.append(low)
                highs.append(high)
        return ([min(l[i] for l in lows) for i in range(3)],
                [max(h[i] for h in highs) for i in range(3)])


def pbr_material(name, colour, roughness=0.8, metallic=0.0, alpha=1.0, double_sided=False):
    """A glTF material. Colours are given as they should look: the engine draws factors as
    written, without a colour-space conversion."""
    r, g, b = hex_colour(colour)
    material = {
        "name": name,
        "pbrMetallicRoughness": {
            "baseColorFactor": [r4(r), r4(g), r4(b), alpha],
            "metallicFactor": metallic,
            "roughnessFactor": roughness,
        },
    }
    if alpha < 1.0:
        material["alphaMode"] = "BLEND"
    if double_sided:
        material["doubleSided"] = True
    return material


class GlbWriter:
    """Writes a glTF 2.0 document with one binary buffer into a GLB container."""

    def __init__(self):
        self.binary = bytearray()
        self.doc = {
            "asset": {"version": "2.0", "generator": "samples/make_samples.py"},
            "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [],
            "materials": [], "accessors": [], "bufferViews": [], "buffers": [],
        }
        self.material_index = {}

    def view(self, data, target=None):
        while len(self.binary) % 4:
            self.binary.append(0)
        view = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.binary.extend(data)
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component, target, with_bounds=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3}[kind]
        flat = [c for v in values for c in (v if width > 1 else (v,))]
        code = "<%d%s" % (len(flat), "H" if component == 5123 else "f")
        accessor = {"bufferView": self.view(struct.pack(code, *flat), target),
                    "componentType": component, "count": len(values), "type": kind}
        if with_bounds:
            accessor["min"] = [min(v[i] for v in values) for i in range(width)]
            accessor["max"] = [max(v[i] for v in values) for i in range(width)]
        self.doc["accessors"].append(accessor)
        return len(self.doc["accessors"]) - 1

    def material(self, material):
        name = material["name"]
        if name not in self.material_index:
            self.material_index[name] = len(self.doc["materials"])
            self.doc["materials"].append(material)
        return self.material_index[name]

    def mesh(self, name, parts, materials):
        primitives = []
        for material_name, part in parts.items():
            assert len(part.positions) < 65536
            primitives.append({
                "attributes": {
                    "POSITION": self.accessor(part.positions, "VEC3", 5126, 34962, True),
                    "NORMAL": self.accessor(part.normals, "VEC3", 5126, 34962),
                    "TEXCOORD_0": self.accessor(part.uvs, "VEC2", 5126, 34962),
                },
                "indices": self.accessor(part.indices, "SCALAR", 5123, 34963),
                "material": self.material(materials[material_name]),
            })
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        return len(self.doc["meshes"]) - 1

    def node(self, node):
        self.doc["nodes"].append(node)
        return len(self.doc["nodes"]) - 1

    def glb(self):
        doc = self.doc
        doc["buffers"] = [{"byteLength": len(self.binary)}]
        for key in ("materials", "meshes", "accessors", "bufferViews"):
            if not doc[key]:
                del doc[key]
        if not self.binary:
            del doc["buffers"]
        text = json.dumps(doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        binary = bytes(self.binary) + bytes(-len(self.binary) % 4)
        chunks = struct.pack("<I4s", len(text), b"JSON") + text
        if binary:
            chunks += struct.pack("<I4s", len(binary), b"BIN\x00") + binary
        return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def shape_glb(shape, materials, root_name, lights=()):
    """One root node named `root_name` whose children are the shape's nodes."""
    writer = GlbWriter()
    children = []
    for name, parts, light in shape.nodes:
        node = {"name": name}
        if parts:
            node["mesh"] = writer.mesh(name, parts, materials)
        if light is not None:
            position, index = light
            node["translation"] = list(position)
            node["extensions"] = {"KHR_lights_punctual": {"light": index}}
        if parts or light is not None:
            children.append(writer.node(node))
    root = writer.node({"name": root_name, "children": children})
    writer.doc["scenes"][0]["nodes"] = [root]
    if lights:
        writer.doc["extensionsUsed"] = ["KHR_lights_punctual"]
        writer.doc["extensions"] = {"KHR_lights_punctual": {"lights": list(lights)}}
    return writer.glb()


# ---------------------------------------------------------------------------------------------
# MessagePack, in the dialect of the model format: binary payloads carry the lead bytes 0xd8
# (16-bit length) and 0xd9 (32-bit length); arrays are short.


def msgpack(value):
    if isinstance(value, bool):
        return b"\xc3" if value else b"\xc2"
    if isinstance(value, int):
        assert 0 <= value < 2**32
        if value < 0x80:
            return bytes([value])
        if value < 0x100:
            return b"\xcc" + bytes([value])
        if value < 0x10000:
            return b"\xcd" + struct.pack(">H", value)
        return b"\xce" + struct.pack(">I", value)
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, str):
        data = value.encode()
        if len(data) < 32:
            return bytes([0xa0 | len(data)]) + data
        if len(data) < 0x10000:
            return b"\xda" + struct.pack(">H", len(data)) + data
        return b"\xdb" + struct.pack(">I", len(data)) + data
    if isinstance(value, (bytes, bytearray)):
        if len(value) < 0x10000:
            return b"\xd8" + struct.pack(">H", len(value)) + bytes(value)
        return b"\xd9" + struct.pack(">I", len(value)) + bytes(value)
    if isinstance(value, (list, tuple)):
        assert len(value) < 16
        return bytes([0x90 | len(value)]) + b"".join(msgpack(v) for v in value)
    if isinstance(value, dict):
        head = (bytes([0x80 | len(value)]) if len(value) < 16
                else b"\xde" + struct.pack(">H", len(value)))
        return head + b"".join(msgpack(k) + msgpack(v) for k, v in value.items())
    raise TypeError(type(value))


def triangle_soup(part):
    """The 32-byte vertices of the model format: position, texture coordinate (v up) and
    normal, one after the other for every corner of every triangle."""
    out = bytearray()
    for index in part.indices:
        x, y, z = part.positions[index]
        u, v = part.uvs[index]
        nx, ny, nz = part.normals[index]
        out += struct.pack("<8f", x, y, z, u, v, nx, ny, nz)
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# Textures, drawn here. Each tiles without seams; the material records give their size on the
# floor or wall in centimetres.


def wood_planks(size, base, planks_across, seed, lengths=3):
    """Floor boards running down the picture, with staggered end joints and a soft grain."""
    picture = Picture(size, size)
    grain = Noise(seed, 4, 24)
    tone = Noise(seed + 1, planks_across, lengths * 2)
    plank = size / planks_across
    for y in range(size):
        for x in range(size):
            column = int(x // plank)
            offset = (column * 0.37 % 1.0) * size
            row = int(((y + offset) % size) // (size / lengths))
            u, v = x / size, y / size
            t = tone.at((column + 0.5) / planks_across, (row + 0.5) / (lengths * 2))
            g = grain.at(u * 3 % 1.0, v)
            ring = 0.5 + 0.5 * math.sin((u * planks_across * 9 + g * 5) * math.pi)
            factor = 0.84 + 0.16 * t + 0.06 * ring
            edge = min(x % plank, plank - x % plank)
            board = size / lengths
            joint = min((y + offset) % board, board - (y + offset) % board)
            if edge < 1.0 or joint < 1.0:
                factor *= 0.72
            picture.set(x, y, shade(base, factor))
    return picture


def tiles(size, count, tile, grout, seed, grout_px=2, variation=0.06):
    """Square tiles with grout lines and a little variation from tile to tile."""
    picture = Picture(size, size)
    tone = Noise(seed, count, count)
    speckle = Noise(seed + 7, 32, 32)
    step = size / count
    for y in range(size):
        for x in range(size):
            if x % step < grout_px or y % step < grout_px:
                picture.set(x, y, grout)
                continue
            i, j = int(x // step), int(y // step)
            t = tone.at((i + 0.5) / count, (j + 0.5) / count)
            s = speckle.at(x / size, y / size)
            picture.set(x, y, shade(tile, 1.0 - variation + 2 * variation * t + 0.04 * (s - 0.5)))
    return picture


def slate(size, seed):
    """Large grey-green stone slabs for the hall."""
    picture = tiles(size, 2, (112, 118, 114), (70, 72, 70), seed, grout_px=2, variation=0.08)
    cloud = Noise(seed + 3, 8, 8)
    for y in range(size):
        for x in range(size):
            c = picture.get(x, y)
            if c != (70, 72, 70):
                picture.set(x, y, shade(c, 0.9 + 0.2 * cloud.at(x / size, y / size)))
    return picture


def harbour_picture():
    """The picture over the bed: an evening harbour with a low sun, hills and two boats."""
    w, h = 256, 128
    picture = Picture(w, h)
    for y in range(h):
        t = y / h
        sky = (250 - 60 * t, 180 - 40 * t, 120 + 60 * t)
        sea = (40 + 30 * t, 80 + 30 * t, 110 + 20 * t)
        for x in range(w):
            picture.set(x, y, sky if y < 78 else sea)
    for y in range(h):
        for x in range(w):
            if (x - 170) ** 2 + (y - 62) ** 2 < 15 ** 2:
                picture.set(x, y, (255, 226, 150))
    for x in range(w):
        top = 62 + 10 * math.sin(x / 23.0) + 6 * math.sin(x / 9.0 + 1)
        far = 70 + 5 * math.sin(x / 31.0 + 2)
        for y in range(int(far), 78):
            picture.set(x, y, (150, 110, 130))
        if x < 110:
            for y in range(int(top), 78):
                picture.set(x, y, (96, 76, 96))
    for y in range(78, h, 3):
        for x in range(150, 190):
            if (x + y) % 7 < 3:
                picture.set(x, y, (240, 200, 130))
    for bx, by in ((60, 96), (120, 104)):
        picture.rect(bx - 14, by, bx + 14, by + 5, (45, 35, 40))
        picture.rect(bx - 1, by - 24, bx + 1, by, (45, 35, 40))
        for i in range(18):
            picture.rect(bx + 2, by - 22 + i, bx + 2 + i * 0.7, by - 21 + i, (245, 240, 230))
    picture.rect(0, 0, w, 3, (40, 32, 28))
    picture.rect(0, h - 3, w, h, (40, 32, 28))
    picture.rect(0, 0, 3, h, (40, 32, 28))
    picture.rect(w - 3, 0, w, h, (40, 32, 28))
    return picture


def abstract_picture():
    """The picture over the sofa: overlapping shapes on a warm paper ground."""
    w, h = 160, 96
    picture = Picture(w, h, (238, 228, 210))
    for y in range(h):
        for x in range(w):
            if (x - 52) ** 2 + (y - 50) ** 2 < 30 ** 2:
                picture.set(x, y, (208, 98, 64))
            if 84 < x < 132 and 18 < y < 70:
                c = picture.get(x, y)
                picture.set(x, y, (35, 74, 102) if c != (208, 98, 64) else (90, 60, 70))
            if abs((x - 20) - (h - y) * 1.4) < 3 and y > 10:
                picture.set(x, y, (40, 40, 40))
            if (x - 118) ** 2 + (y - 76) ** 2 < 10 ** 2:
                picture.set(x, y, (230, 180, 60))
    picture.rect(0, 0, w, 2, (250, 250, 250))
    picture.rect(0, h - 2, w, h, (250, 250, 250))
    return picture


def leaf_picture():
    """The leaf texture of the MessagePack plant."""
    size = 32
    picture = Picture(size, size)
    noise = Noise(11, 8, 8)
    for y in range(size):
        for x in range(size):
            vein = abs(x - size / 2) < 1 or abs((x - size / 2) - (y % 8 - 4)) < 0.8
            g = 0.75 + 0.4 * noise.at(x / size, y / size)
            picture.set(x, y, shade((70, 140, 60), g * (1.25 if vein else 1.0)))
    return picture


def shrink(picture, factor):
    small = Picture(picture.width // factor, picture.height // factor)
    for y in range(small.height):
        for x in range(small.width):
            total = [0, 0, 0]
            for dy in range(factor):
                for dx in range(factor):
                    c = picture.get(x * factor + dx, y * factor + dy)
                    total = [t + v for t, v in zip(total, c)]
            small.set(x, y, [t / factor ** 2 for t in total])
    return small


def beam(shape, material, p0, p1, width, height=None):
    """A square bar from p0 to p1 (any direction)."""
    height = width if height is None else height
    d = _normalise(_sub(p1, p0))
    side = _cross(d, (0, 1, 0))
    if _dot(side, side) < 1e-9:
        side = (1, 0, 0)
    u = _normalise(side)
    v = _cross(u, d)
    part = shape.part(material)

    def corner(p, su, sv):
        return tuple(p[i] + u[i] * su * width / 2 + v[i] * sv * height / 2 for i in range(3))

    ends = [[corner(p, su, sv) for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
            for p in (p0, p1)]
    length = math.sqrt(_dot(_sub(p1, p0), _sub(p1, p0)))
    for k in range(4):
        quad = [ends[0][k], ends[0][(k + 1) % 4], ends[1][(k + 1) % 4], ends[1][k]]
        mid = [sum(q[i] for q in quad) / 4 - (p0[i] + p1[i]) / 2 for i in range(3)]
        part.polygon(quad, _normalise(tuple(mid)),
                     [(0, 0), (width, 0), (width, length), (0, length)])
    part.polygon(ends[0], tuple(-c for c in d), [(0, 0), (width, 0), (width, height), (0, height)])
    part.polygon(ends[1], d, [(0, 0), (width, 0), (width, height), (0, height)])
    return shape


# The palette of the furniture. A model names the materials it uses; "Fabric" is the name that
# the sofa's material swaps refer to.
PALETTE = {
    "Fabric": pbr_material("Fabric", "#8d9096", roughness=0.95),
    "Oak": pbr_material("Oak", "#b98b5c", roughness=0.65),
    "Walnut": pbr_material("Walnut", "#6d4a33", roughness=0.6),
    "White": pbr_material("White", "#f0efeb", roughness=0.45),
    "Front": pbr_material("Front", "#e4e1da", roughness=0.35),
    "Black": pbr_material("Black", "#2b2b2d", roughness=0.6),
    "Steel": pbr_material("Steel", "#b8bbbf", roughness=0.35, metallic=0.9),
    "Ceramic": pbr_material("Ceramic", "#f7f7f5", roughness=0.2),
    "Screen": pbr_material("Screen", "#141619", roughness=0.15),
    "Linen": pbr_material("Linen", "#ece7de", roughness=0.9),
    "Duvet": pbr_material("Duvet", "#b9c7d4", roughness=0.9),
    "Shade": pbr_material("Shade", "#f2e5c6", roughness=0.9, double_sided=True),
    "Bulb": dict(pbr_material("Bulb", "#fff3d6", roughness=0.3), emissiveFactor=[1.0, 0.93, 0.8]),
    "Rug": pbr_material("Rug", "#b7a084", roughness=1.0),
    "RugBorder": pbr_material("RugBorder", "#6f5a49", roughness=1.0),
    "Counter": pbr_material("Counter", "#d9d4cb", roughness=0.4),
    "Terracotta": pbr_material("Terracotta", "#b4683f", roughness=0.9),
    "Leather": pbr_material("Leather", "#7b4b2f", roughness=0.55),
    "BookRed": pbr_material("BookRed", "#8c3b2e"),
    "BookTeal": pbr_material("BookTeal", "#2f5d62"),
    "BookOchre": pbr_material("BookOchre", "#c29a2b"),
    "BookSlate": pbr_material("BookSlate", "#4a4e69"),
}


def legs(shape, material, xs, zs, height, size=0.04):
    for x in xs:
        for z in zs:
            shape.box(material, x - size / 2, x + size / 2, 0, height, z - size / 2, z + size / 2)


def sofa():
    s = Shape()
    for x in (-0.98, 0.98):
        for z in (-0.38, 0.38):
            s.cylinder("Oak", (x, 0, z), 0.025, 0.08)
    s.box("Fabric", -1.05, 1.05, 0.08, 0.40, -0.46, 0.46)
    s.box("Fabric", -1.05, 1.05, 0.40, 0.82, -0.46, -0.27)
    for x0, x1 in ((-1.05, -0.88), (0.88, 1.05)):
        s.box("Fabric", x0, x1, 0.40, 0.63, -0.27, 0.46)
    for i in range(3):
        x0 = -0.88 + i * 0.5867
        s.box("Fabric", x0 + 0.005, x0 + 0.5817, 0.40, 0.53, -0.27, 0.44)
        s.box("Fabric", x0 + 0.02, x0 + 0.5667, 0.53, 0.79, -0.27, -0.12)
    return s


def armchair():
    s = Shape()
    for x in (-0.33, 0.33):
        for z in (-0.34, 0.34):
            s.cylinder("Oak", (x, 0, z), 0.022, 0.1)
    s.box("Fabric", -0.41, 0.41, 0.10, 0.40, -0.42, 0.42)
    s.box("Fabric", -0.41, 0.41, 0.40, 0.80, -0.42, -0.25)
    for x0, x1 in ((-0.41, -0.27), (0.27, 0.41)):
        s.box("Fabric", x0, x1, 0.40, 0.62, -0.25, 0.42)
    s.box("Fabric", -0.265, 0.265, 0.40, 0.52, -0.25, 0.40)
    return s


def coffee_table():
    s = Shape()
    s.box("Oak", -0.55, 0.55, 0.38, 0.42, -0.30, 0.30)
    s.box("Oak", -0.50, 0.50, 0.10, 0.12, -0.26, 0.26)
    legs(s, "Black", (-0.51, 0.51), (-0.26, 0.26), 0.38)
    return s


def rug():
    s = Shape()
    s.box("RugBorder", -1.0, 1.0, 0.0, 0.010, -0.70, 0.70)
    s.box("Rug", -0.9, 0.9, 0.0, 0.012, -0.60, 0.60)
    return s


def tv_unit():
    s = Shape()
    legs(s, "Black", (-0.85, 0.85), (-0.17, 0.17), 0.08, 0.03)
    s.box("Walnut", -0.90, 0.90, 0.08, 0.48, -0.21, 0.20)
    for i in range(3):
        x0 = -0.89 + i * 0.5933
        s.box("Front", x0 + 0.005, x0 + 0.5883, 0.09, 0.47, 0.20, 0.21)
    return s


def television():
    s = Shape()
    s.box("Black", -0.615, 0.615, 0.0, 0.72, -0.03, 0.025)
    s.box("Screen", -0.600, 0.600, 0.015, 0.705, 0.025, 0.03)
    return s


LAMP_LIGHT = {"type": "point", "color": [1.0, 0.86, 0.66], "intensity": 30.0, "range": 8.0,
              "name": "bulb"}


def floor_lamp():
    s = Shape()
    s.cylinder("Black", (0, 0, 0), 0.16, 0.025, segments=24)
    s.cylinder("Steel", (0, 0.025, 0), 0.012, 1.42, segments=8)
    s.cylinder("Bulb", (0, 1.36, 0), 0.03, 0.09, segments=10)
    s.cylinder("Shade", (0, 1.30, 0), 0.20, 0.32, top_radius=0.13, segments=24, caps=False)
    s.node("bulb", light=((0.0, 1.41, 0.0), 0))
    return s


def table_lamp():
    s = Shape()
    s.cylinder("Ceramic", (0, 0, 0), 0.075, 0.27, top_radius=0.05, segments=16)
    s.cylinder("Bulb", (0, 0.27, 0), 0.025, 0.07, segments=10)
    s.cylinder("Shade", (0, 0.25, 0), 0.15, 0.22, top_radius=0.10, segments=20, caps=False)
    s.node("bulb", light=((0.0, 0.33, 0.0), 0))
    return s


def stairs():
    """A straight stair of 14 risers climbing towards +x, the open side at +z."""
    s = Shape()
    run, rise, steps, half = 3.6 / 14, 0.2, 14, 0.45
    for i in range(steps):
        x0 = -1.8 + i * run
        s.box("Oak", x0, x0 + run, (i + 1) * rise - 0.04, (i + 1) * rise, -half, half)
        s.box("White", x0, x0 + run, 0.0, (i + 1) * rise - 0.04, -half, half - 0.02)
    for i in range(0, steps, 3):
        x = -1.8 + (i + 0.5) * run
        s.cylinder("Steel", (x, (i + 1) * rise, half - 0.04), 0.012, 0.9, segments=8)
    top = [(-1.8 + 0.5 * run, rise + 0.9, half - 0.04),
           (-1.8 + (steps - 0.5) * run, steps * rise + 0.9, half - 0.04)]
    beam(s, "Oak", top[0], top[1], 0.05, 0.04)
    return s


def railing(length=3.2):
    s = Shape()
    posts = int(round(length / 0.4))
    for i in range(posts + 1):
        x = -length / 2 + 0.02 + i * (length - 0.04) / posts
        s.cylinder("Steel", (x, 0, 0), 0.012, 0.92, segments=8)
    s.box("Oak", -length / 2, length / 2, 0.92, 0.97, -0.025, 0.025)
    s.box("Steel", -length / 2, length / 2, 0.10, 0.12, -0.01, 0.01)
    return s


def kitchen_carcass(s, width, doors, top="Counter"):
    half = width / 2
    s.box("Black", -half + 0.01, half - 0.01, 0.0, 0.10, -0.30, 0.25)
    s.box("White", -half, half, 0.10, 0.86, -0.30, 0.28)
    s.box(top, -half, half, 0.86, 0.90, -0.30, 0.30)
    leaf = width / doors
    for i in range(doors):
        x0 = -half + i * leaf
        s.box("Front", x0 + 0.003, x0 + leaf - 0.003, 0.11, 0.85, 0.28, 0.30)
        handle_x = x0 + leaf / 2
        s.cylinder("Steel", (handle_x - 0.14, 0.79, 0.315), 0.008, 0.28, axis="x", segments=8)


def kitchen_unit():
    s = Shape()
    kitchen_carcass(s, 0.6, 1)
    return s


def sink_unit():
    s = Shape()
    kitchen_carcass(s, 1.2, 2)
    s.box("Steel", -0.40, 0.10, 0.900, 0.903, -0.22, 0.22)
    s.box("Black", -0.36, 0.06, 0.903, 0.905, -0.18, 0.18)
    s.cylinder("Steel", (0.2, 0.9, -0.2), 0.018, 0.30, segments=10)
    s.cylinder("Steel", (0.2, 1.19, -0.2), 0.012, 0.18, axis="z", segments=8)
    return s


def cooker_unit():
    s = Shape()
    s.box("Black", -0.29, 0.29, 0.0, 0.10, -0.30, 0.25)
    s.box("White", -0.30, 0.30, 0.10, 0.86, -0.30, 0.28)
    s.box("Black", -0.30, 0.30, 0.86, 0.90, -0.30, 0.30)
    s.box("Screen", -0.29, 0.29, 0.14, 0.68, 0.28, 0.30)
    s.box("Front", -0.29, 0.29, 0.70, 0.85, 0.28, 0.30)
    s.cylinder("Steel", (-0.22, 0.64, 0.32), 0.009, 0.44, axis="x", segments=8)
    for x, z, r in ((-0.14, -0.13, 0.09), (0.14, -0.13, 0.07), (-0.14, 0.13, 0.07),
                    (0.14, 0.13, 0.09)):
        s.cylinder("Steel", (x, 0.90, z), r, 0.004, segments=20)
    return s


def fridge():
    s = Shape()
    s.box("White", -0.30, 0.30, 0.0, 1.85, -0.325, 0.30)
    s.box("Front", -0.295, 0.295, 0.02, 1.19, 0.30, 0.325)
    s.box("Front", -0.295, 0.295, 1.21, 1.83, 0.30, 0.325)
    s.cylinder("Steel", (0.24, 0.90, 0.34), 0.01, 0.26, segments=8)
    s.cylinder("Steel", (0.24, 1.25, 0.34), 0.01, 0.26, segments=8)
    return s


def wall_cabinet():
    s = Shape()
    s.box("White", -0.60, 0.60, 0.0, 0.70, -0.175, 0.155)
    for x0 in (-0.60, 0.0):
        s.box("Front", x0 + 0.003, x0 + 0.597, 0.005, 0.695, 0.155, 0.175)
    s.cylinder("Steel", (-0.10, 0.06, 0.19), 0.008, 0.2, axis="x", segments=8)
    return s


def dining_table():
    s = Shape()
    s.box("Oak", -0.80, 0.80, 0.71, 0.75, -0.45, 0.45)
    s.box("Oak", -0.70, 0.70, 0.63, 0.71, -0.36, -0.34)
    s.box("Oak", -0.70, 0.70, 0.63, 0.71, 0.34, 0.36)
    legs(s, "Oak", (-0.72, 0.72), (-0.37, 0.37), 0.71, 0.06)
    return s


def dining_chair():
    s = Shape()
    legs(s, "Oak", (-0.19, 0.19), (0.19,), 0.43, 0.035)
    for x in (-0.19, 0.19):
        s.box("Oak", x - 0.0175, x + 0.0175, 0.0, 0.85, -0.24, -0.205)
    s.box("Oak", -0.225, 0.225, 0.43, 0.46, -0.25, 0.23)
    s.box("Linen", -0.20, 0.20, 0.46, 0.48, -0.21, 0.21)
    s.box("Oak", -0.20, 0.20, 0.60, 0.83, -0.245, -0.22)
    return s


def shoe_cabinet():
    s = Shape()
    s.box("White", -0.50, 0.50, 0.0, 0.86, -0.175, 0.155)
    s.box("Oak", -0.50, 0.50, 0.86, 0.90, -0.175, 0.175)
    for x0 in (-0.50, 0.0):
        s.box("Front", x0 + 0.003, x0 + 0.497, 0.02, 0.85, 0.155, 0.175)
    return s


def bed(width, length, head_height):
    s = Shape()
    hw, hl = width / 2, length / 2
    legs(s, "Black", (-hw + 0.05, hw - 0.05), (-hl + 0.05, hl - 0.05), 0.1, 0.05)
    s.box("Walnut", -hw, hw, 0.10, 0.32, -hl, hl)
    s.box("Linen", -hw + 0.02, hw - 0.02, 0.32, 0.54, -hl + 0.05, hl - 0.02)
    s.box("Fabric", -hw, hw, 0.10, head_height, -hl, -hl + 0.07)
    pillows = 2 if width > 1.2 else 1
    pillow = (width - 0.16) / pillows
    for i in range(pillows):
        x0 = -hw + 0.08 + i * pillow
        s.box("Linen", x0 + 0.02, x0 + pillow - 0.02, 0.54, 0.66, -hl + 0.10, -hl + 0.45)
    s.box("Duvet", -hw - 0.02, hw + 0.02, 0.34, 0.58, -hl + 0.55, hl + 0.02)
    return s


def double_bed():
    return bed(1.6, 2.05, 0.95)


def single_bed():
    return bed(0.9, 2.0, 0.85)


def nightstand():
    s = Shape()
    s.box("Walnut", -0.225, 0.225, 0.0, 0.50, -0.20, 0.18)
    s.box("Front", -0.215, 0.215, 0.30, 0.48, 0.18, 0.20)
    s.cylinder("Steel", (0, 0.39, 0.20), 0.012, 0.02, axis="z", segments=8)
    return s


def wardrobe():
    s = Shape()
    s.box("Black", -0.99, 0.99, 0.0, 0.08, -0.30, 0.26)
    s.box("White", -1.00, 1.00, 0.08, 2.20, -0.30, 0.28)
    for i in range(3):
        x0 = -1.00 + i * 0.6667
        s.box("Oak", x0 + 0.004, x0 + 0.6627, 0.09, 2.19, 0.28, 0.30)
        handle_x = x0 + (0.62 if i == 0 else 0.05)
        s.cylinder("Steel", (handle_x, 0.95, 0.315), 0.009, 0.35, segments=8)
    return s


def desk():
    s = Shape()
    s.box("Oak", -0.70, 0.70, 0.72, 0.75, -0.35, 0.35)
    for x in (-0.66, 0.66):
        s.box("Black", x - 0.02, x + 0.02, 0.0, 0.72, -0.32, -0.28)
        s.box("Black", x - 0.02, x + 0.02, 0.0, 0.72, 0.28, 0.32)
        s.box("Black", x - 0.02, x + 0.02, 0.02, 0.05, -0.32, 0.32)
    s.box("Black", -0.66, 0.66, 0.66, 0.70, -0.32, -0.28)
    return s


def office_chair():
    s = Shape()
    for i in range(5):
        a = 2 * math.pi * i / 5
        end = (0.28 * math.sin(a), 0.07, 0.28 * math.cos(a))
        beam(s, "Black", (0, 0.07, 0), end, 0.04, 0.03)
        s.cylinder("Black", (end[0], 0.0, end[2]), 0.025, 0.05, segments=8)
    s.cylinder("Steel", (0, 0.08, 0), 0.025, 0.34, segments=10)
    s.box("Fabric", -0.25, 0.25, 0.42, 0.50, -0.22, 0.25)
    s.box("Fabric", -0.23, 0.23, 0.56, 1.00, -0.29, -0.23)
    s.box("Black", -0.03, 0.03, 0.42, 0.60, -0.27, -0.22)
    return s


def bookshelf():
    s = Shape()
    s.box("Oak", -0.45, -0.43, 0.0, 1.90, -0.175, 0.175)
    s.box("Oak", 0.43, 0.45, 0.0, 1.90, -0.175, 0.175)
    s.box("Oak", -0.43, 0.43, 0.0, 0.06, -0.175, 0.175)
    s.box("Walnut", -0.43, 0.43, 0.06, 1.90, -0.175, -0.165)
    colours = ("BookRed", "BookTeal", "BookOchre", "BookSlate")
    for level in range(5):
        y = 0.06 + level * 0.365
        s.box("Oak", -0.43, 0.43, y + 0.345, y + 0.365, -0.165, 0.175)
        if level == 4:
            continue
        x, k = -0.42, level
        while x < 0.30 - 0.12 * (level % 2):
            width = 0.025 + 0.012 * ((k * 7) % 4)
            height = 0.21 + 0.025 * ((k * 5) % 4)
            s.box(colours[k % 4], x, x + width, y, y + height, -0.15, 0.08 - 0.02 * (k % 3))
            x += width + 0.003
            k += 1
    return s


def bath():
    s = Shape()
    s.box("Ceramic", -0.85, 0.85, 0.0, 0.12, -0.375, 0.375)
    s.box("Ceramic", -0.85, 0.85, 0.12, 0.55, -0.375, -0.305)
    s.box("Ceramic", -0.85, 0.85, 0.12, 0.55, 0.305, 0.375)
    s.box("Ceramic", -0.85, -0.75, 0.12, 0.55, -0.305, 0.305)
    s.box("Ceramic", 0.75, 0.85, 0.12, 0.55, -0.305, 0.305)
    s.cylinder("Steel", (-0.80, 0.55, 0.0), 0.016, 0.14, segments=10)
    s.cylinder("Steel", (-0.80, 0.67, 0.0), 0.011, 0.11, axis="x", segments=8)
    return s


def toilet():
    s = Shape()
    s.cylinder("Ceramic", (0, 0, 0.05), 0.12, 0.30, top_radius=0.15, segments=16)
    s.cylinder("Ceramic", (0, 0.30, 0.08), 0.18, 0.09, segments=20)
    s.cylinder("White", (0, 0.39, 0.08), 0.185, 0.025, segments=20)
    s.box("Ceramic", -0.18, 0.18, 0.36, 0.80, -0.325, -0.15)
    s.cylinder("Steel", (0, 0.80, -0.24), 0.03, 0.006, segments=12)
    return s


def washbasin():
    s = Shape()
    s.box("Oak", -0.29, 0.29, 0.12, 0.78, -0.225, 0.20)
    s.box("Ceramic", -0.30, 0.30, 0.78, 0.86, -0.225, 0.225)
    s.box("Front", -0.27, 0.27, 0.80, 0.861, -0.13, 0.17)
    s.cylinder("Steel", (0, 0.86, -0.18), 0.016, 0.20, segments=10)
    s.cylinder("Steel", (0, 1.05, -0.18), 0.010, 0.12, axis="z", segments=8)
    return s


def plant_shape():
    """The potted plant of the MessagePack model, built upright like the others."""
    s = Shape()
    s.cylinder("pot", (0, 0, 0), 0.17, 0.32, top_radius=0.21, segments=16)
    s.cylinder("soil", (0, 0.30, 0), 0.195, 0.01, segments=16)
    s.cylinder("stem", (0, 0.30, 0), 0.015, 0.55, segments=6)
    # leaf clusters: low double cones around the stem
    for x, y, z, r in ((0.0, 1.02, 0.0, 0.22), (0.16, 0.80, 0.06, 0.19), (-0.15, 0.70, -0.05, 0.18),
                       (0.02, 0.62, 0.17, 0.16), (-0.05, 0.88, -0.17, 0.17)):
        s.cylinder("leaves", (x, y - r * 0.7, z), 0.0, r * 0.7, top_radius=r, segments=8)
        s.cylinder("leaves", (x, y, z), r, r * 0.7, top_radius=0.0, segments=8)
    return s


# ---------------------------------------------------------------------------------------------
# Doors and windows: nine-part models. The centre panel "C" spans x 0..wC and y 0..hC, the
# jambs "L" and "R" lie left and right of it, "T" and "B" above and below, and the corners
# "TL", "TR", "BL", "BR" fill the rest, so that stretching "C" (and the four sides along it)
# makes the whole the size of the opening. The frame parts use "KV_DOORFRAME", a door leaf or
# a window sash "KV_DOOR", glass "KV_GLASS" and handles "KV_DOORHANDLE".

OPENING_MATERIALS = {
    "KV_DOORFRAME": pbr_material("KV_DOORFRAME", "#f4f4f2", roughness=0.5),
    "KV_DOOR": pbr_material("KV_DOOR", "#f4f4f2", roughness=0.45),
    "KV_GLASS": pbr_material("KV_GLASS", "#cfe3ea", roughness=0.05, alpha=0.25),
    "KV_DOORHANDLE": pbr_material("KV_DOORHANDLE", "#c9ccd0", roughness=0.25, metallic=1.0),
}


def nine_part(width, height, frame, depth, centre, bottom=0.0):
    """The frame parts around a centre panel drawn by `centre(shape)`; `bottom` is the height
    of the bottom rail (0 for a door, which has none)."""
    s = Shape()
    s.nodes = []
    d = depth / 2
    columns = {"L": (-frame, 0.0), "": (0.0, width), "R": (width, width + frame)}
    rows = {"B": (-bottom, 0.0), "": (0.0, height), "T": (height, height + frame)}
    for row, (y0, y1) in rows.items():
        if y1 - y0 <= 0:
            continue
        for column, (x0, x1) in columns.items():
            name = row + column
            if not name:
                s.node("C")
                centre(s)
                continue
            s.node(name)
            s.box("KV_DOORFRAME", x0, x1, y0, y1, -d, d)
    return s


def lever(s, x, y, z_face, side):
    """A door lever on the leaf face at z_face, standing out towards `side` (+1 or -1) and
    pointing towards -x."""
    def outwards(length):
        return z_face if side > 0 else z_face - length

    s.cylinder("KV_DOORHANDLE", (x, y, outwards(0.008)), 0.025, 0.008, axis="z", segments=12)
    s.cylinder("KV_DOORHANDLE", (x, y, outwards(0.04)), 0.009, 0.04, axis="z", segments=8)
    s.cylinder("KV_DOORHANDLE", (x - 0.12, y, z_face + 0.04 * side), 0.011, 0.12, axis="x",
               segments=8)


def interior_door():
    """A flush door leaf of 0.78 x 1.99 m in a frame for holes of 0.9 x 2.05 m in walls of
    about 12 cm."""
    def leaf(s):
        s.box("KV_DOOR", 0.0, 0.78, 0.0, 1.99, -0.02, 0.02)
        for side in (1, -1):
            lever(s, 0.70, 1.02, 0.02 * side, side)
    return nine_part(0.78, 1.99, 0.06, 0.145, leaf)


def entrance_door():
    """A front door with a glazed upper panel, for holes of 1.0 x 2.1 m in walls of about
    25 cm."""
    def leaf(s):
        s.box("KV_DOOR", 0.0, 0.14, 0.0, 2.03, -0.03, 0.03)
        s.box("KV_DOOR", 0.72, 0.86, 0.0, 2.03, -0.03, 0.03)
        s.box("KV_DOOR", 0.14, 0.72, 0.0, 1.2, -0.03, 0.03)
        s.box("KV_DOOR", 0.14, 0.72, 1.8, 2.03, -0.03, 0.03)
        s.box("KV_GLASS", 0.14, 0.72, 1.2, 1.8, -0.006, 0.006)
        for side in (1, -1):
            lever(s, 0.79, 1.05, 0.03 * side, side)
    return nine_part(0.86, 2.03, 0.07, 0.28, leaf)


def casement_window():
    """A two-leaf window with a centre mullion, sitting in the middle of the wall."""
    def panes(s):
        s.box("KV_GLASS", 0.0, 1.0, 0.0, 1.2, -0.006, 0.006)
        for x0, x1, y0, y1 in ((0.0, 0.05, 0.0, 1.2), (0.95, 1.0, 0.0, 1.2),
                               (0.0, 1.0, 0.0, 0.05), (0.0, 1.0, 1.15, 1.2),
                               (0.47, 0.53, 0.0, 1.2)):
            s.box("KV_DOOR", x0, x1, y0, y1, -0.03, 0.03)
        s.box("KV_DOORHANDLE", 0.485, 0.515, 0.55, 0.70, 0.03, 0.05)
    return nine_part(1.0, 1.2, 0.07, 0.10, panes, bottom=0.07)


# ---------------------------------------------------------------------------------------------
# The catalogue


class Product:
    """One record of the product search service and its model."""

    def __init__(self, model, name, build, category, tags, materials=None, light=None,
                 surface=0.0, key=None):
        self.model, self.name, self.build = model, name, build
        self.category, self.tags = category, tags
        self.materials, self.light, self.surface = materials or [], light, surface
        self.key = key or model
        self.id = stable_id("product/" + model, 16)
        self.shape = build()
        low, high = self.shape.bounds()
        self.low, self.high = low, high
        # width along x, depth along z, height along y, metres
        self.size = (high[0] - low[0], high[2] - low[2], high[1] - low[1])

    def bbox(self):
        """The record's box in centimetres, with the model stood up: x, then depth (-z), then
        height (y)."""
        low, high = self.low, self.high
        return ([round(low[0] * 100, 1), round(-high[2] * 100, 1), round(low[1] * 100, 1)],
                [round(high[0] * 100, 1), round(-low[2] * 100, 1), round(high[1] * 100, 1)])

    def glb(self):
        lights = [LAMP_LIGHT] if self.light else ()
        return shape_glb(self.shape, PALETTE, self.model, lights)


# Variants of the sofa's fabric, by catalogue material id. The material files hold one material
# each; the sample sofa is swapped to 3102.
FABRICS = {3101: ("Felt grey", "#8d9096"), 3102: ("Velvet teal", "#2f6b6a"),
           3103: ("Boucle mustard", "#c79a3a")}

LAMP_RECORD = {"wattage": 60, "color": "#ffdcaa", "color_fixed": False, "wattage_fixed": False}

PRODUCTS = [
    Product("sofa_3s_linnea", "Linnea three-seat sofa", sofa, "sofas", [101, 110],
            materials=[{"name": "Fabric", "variations": [{"id": i} for i in FABRICS]}]),
    Product("armchair_linnea", "Linnea armchair", armchair, "armchairs", [101, 111],
            materials=[{"name": "Fabric", "variations": [{"id": i} for i in FABRICS]}]),
    Product("coffee_table_oak", "Oak coffee table", coffee_table, "tables", [101, 120],
            surface=0.42),
    Product("rug_wool_200", "Wool rug 200 x 140", rug, "rugs", [101, 130]),
    Product("tv_bench_walnut", "Walnut TV bench", tv_unit, "storage", [101, 140], surface=0.48),
    Product("tv_55", "55 inch television", television, "electronics", [101, 150]),
    Product("floor_lamp_arc", "Linen floor lamp", floor_lamp, "lighting", [101, 160],
            light=LAMP_RECORD),
    Product("table_lamp_ceramic", "Ceramic table lamp", table_lamp, "lighting", [102, 160],
            light=LAMP_RECORD),
    Product("stair_oak_straight", "Straight oak stair", stairs, "stairs", [190]),
    Product("railing_steel_320", "Steel railing 320", railing, "railings", [190]),
    Product("kitchen_base_60", "Kitchen base unit 60", kitchen_unit, "kitchen", [103, 170],
            surface=0.9),
    Product("kitchen_sink_120", "Kitchen sink unit 120", sink_unit, "kitchen", [103, 170],
            surface=0.9),
    Product("kitchen_cooker_60", "Cooker with hob 60", cooker_unit, "kitchen", [103, 171],
            surface=0.9),
    Product("fridge_tall_60", "Tall fridge freezer", fridge, "kitchen", [103, 171]),
    Product("kitchen_wall_120", "Kitchen wall cabinet 120", wall_cabinet, "kitchen", [103, 170]),
    Product("dining_table_160", "Oak dining table 160", dining_table, "tables", [103, 120],
            surface=0.75),
    Product("dining_chair_oak", "Oak dining chair", dining_chair, "chairs", [103, 112]),
    Product("shoe_cabinet_100", "Hall shoe cabinet", shoe_cabinet, "storage", [104, 140],
            surface=0.9),
    Product("bed_double_160", "Double bed 160 x 200", double_bed, "beds", [102, 180]),
    Product("bed_single_90", "Single bed 90 x 200", single_bed, "beds", [102, 180]),
    Product("nightstand_walnut", "Walnut nightstand", nightstand, "storage", [102, 140],
            surface=0.5),
    Product("wardrobe_3door", "Three-door wardrobe", wardrobe, "storage", [102, 140]),
    Product("desk_oak_140", "Oak desk 140", desk, "tables", [105, 120], surface=0.75),
    Product("office_chair_mesh", "Office chair", office_chair, "chairs", [105, 112]),
    Product("bookshelf_oak_90", "Oak bookshelf", bookshelf, "storage", [105, 140]),
    Product("bath_170", "Bath 170 x 75", bath, "bathroom", [106]),
    Product("toilet_floor", "Floor-standing toilet", toilet, "bathroom", [106]),
    Product("washbasin_unit_60", "Washbasin with cabinet", washbasin, "bathroom", [106],
            surface=0.86),
]
PRODUCT = {p.key: p for p in PRODUCTS}


class LegacyAsset:
    """An item of the legacy asset service: an XML record and a model in the MessagePack
    format, normalised to a unit box (the item's size scales it)."""

    def __init__(self, id, name):
        self.id, self.name = id, name
        self.url3 = "models/original/%s.kmz" % id
        # The viewer's copy lies next to the original: the legacy URL rule turns the reply's
        # "original" into "webgl-3" and ".kmz" into ".webglz".
        viewer_copy = self.url3.replace("original", "webgl-3", 1).replace(".kmz", ".webglz", 1)
        self.path = BASE_URLS["legacyAssetBaseUrl"].lstrip("/") + "/assets/" + viewer_copy

    def model(self):
        colours = {"pot": 0xffb4683f, "soil": 0xff3b2e25, "stem": 0xff5b4630,
                   "leaves": 0xffffffff}
        return unit_model(plant_shape(), colours, {"leaves": ("leaf", leaf_picture().png())})


def argb(material):
    """The 0xAARRGGBB colour of the model format from a glTF material."""
    r, g, b, a = material["pbrMetallicRoughness"]["baseColorFactor"]
    return (round(a * 255) << 24) | (round(r * 255) << 16) | (round(g * 255) << 8) | round(b * 255)


def unit_model(shape, colours, textures=None):
    """A shape in the MessagePack model format: squeezed into the unit box around the origin,
    z up, the front (+z of the shape) towards -y. colours: material name -> 0xAARRGGBB;
    textures: material name -> (texture name, PNG bytes)."""
    textures = textures or {}
    low, high = shape.bounds()
    centre = [(low[i] + high[i]) / 2 for i in range(3)]
    extent = [high[i] - low[i] for i in range(3)]
    merged = {}
    for _, parts, _ in shape.nodes:
        for name, part in parts.items():
            unit = merged.setdefault(name, Part())
            base = len(unit.positions)
            for (x, y, z), (nx, ny, nz), (u, v) in zip(part.positions, part.normals, part.uvs):
                unit.vertex(((x - centre[0]) / extent[0], -(z - centre[2]) / extent[2],
                             (y - centre[1]) / extent[1]),
                            _normalise((nx / extent[0], -nz / extent[2], ny / extent[1])),
                            (u * 4, -v * 2))
            unit.indices += [base + i for i in part.indices]
    materials, geometries = {}, {}
    for name, unit in merged.items():
        geometries[name] = {"material": name, "data": triangle_soup(unit)}
        materials[name] = {"color": colours[name], "color_user": False, "opacity": 1.0}
        if name in textures:
            materials[name]["texture"] = textures[name][0]
    return msgpack({
        "textures": {t: {"data": png} for t, png in textures.values()},
        "materials": materials,
        "geometries": geometries,
        "bounds": {"min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]},
    })

PLANT = LegacyAsset("30412", "Olive tree in terracotta pot")
LEGACY = {"plant": PLANT}

# Doors and windows by catalogue code: the codes whose holes the wall geometry shapes by itself
# (7000 round, 7001 arched, 222 a plain passage) have no model; these three have nine-part
# models in the slice folder of the legacy content server.
OPENINGS = {
    "1102": ("Interior door 80", interior_door),
    "1105": ("Entrance door 90", entrance_door),
    "2201": ("Casement window", casement_window),
}


class FloorMaterial:
    """A record of the material search service with its texture."""

    def __init__(self, key, name, class_name, colour, width, height, draw):
        self.key, self.name, self.class_name = key, name, class_name
        self.colour, self.width, self.height, self.draw = colour, width, height, draw
        self.id = stable_id("material/" + key, 10)
        self.file = key + ".png"

    @property
    def ref(self):
        return "rs-" + self.id


MATERIALS = [
    FloorMaterial("oak_natural", "Oak natural", "floor", "#b98b5c", 120, 120,
                  lambda: wood_planks(256, (186, 140, 94), 6, 3)),
    FloorMaterial("ash_light", "Ash light", "floor", "#d2b38c", 120, 120,
                  lambda: wood_planks(256, (214, 184, 146), 6, 9)),
    FloorMaterial("tile_beige_30", "Porcelain tile beige 30", "floor", "#d9d4cb", 60, 60,
                  lambda: tiles(128, 2, (214, 208, 198), (160, 156, 150), 5, variation=0.05)),
    FloorMaterial("tile_grey_20", "Stone tile grey 20", "floor", "#9a9c9a", 40, 40,
                  lambda: tiles(128, 2, (150, 153, 152), (205, 205, 200), 8, variation=0.07)),
    FloorMaterial("tile_white_15", "Wall tile white 15", "wall", "#f2f2ef", 30, 30,
                  lambda: tiles(128, 2, (240, 240, 236), (196, 198, 198), 2, variation=0.02)),
    FloorMaterial("slate_40", "Slate 40", "floor", "#707672", 80, 80, lambda: slate(128, 4)),
]
MATERIAL = {m.key: m for m in MATERIALS}

ART = {"harbour": harbour_picture, "shapes": abstract_picture}


def art_url(name):
    return PLACEHOLDER_ORIGIN + "/art/%s.png" % name


# ---------------------------------------------------------------------------------------------
# The home. Walls are split wherever another wall meets them, so that every junction is a
# shared end point.

EXTERIOR = 0.25
INTERIOR = 0.12
OUTSIDE = "#d8cfc0"


class Opening:
    """A door, window or plain opening in a wall. Its catalogue code picks both the model and
    the shape of the hole; t is the fraction of the way from the wall's a to b, z the height of
    the sill (0 for doors)."""

    def __init__(self, kind, code, t, width, height, z=0.0, door="#FFFFFF", frame="#FFFFFF",
                 threshold=None):
        self.kind, self.code, self.t = kind, code, t
        self.width, self.height, self.z = width, height, z
        self.door, self.frame, self.threshold = door, frame, threshold


class Wall:
    """A wall on its centre line from a to b, straight or a quadratic curve bent towards
    `control`, with its heights at a and at b. `art` hangs a picture on a side."""

    def __init__(self, a, b, thickness, heights=(2.6, 2.6), control=None, openings=(),
                 art=None):
        self.a, self.b, self.control = a, b, control
        self.thickness, self.heights = thickness, heights
        self.openings = list(openings)
        self.art = art or {}  # side ("left" or "right") -> picture settings
        self.decor = {}

    def point(self, t):
        """The point of the centre line at the fraction t from a to b."""
        (ax, ay), (bx, by) = self.a, self.b
        if self.control is None:
            return (ax + (bx - ax) * t, ay + (by - ay) * t)
        cx, cy = self.control
        u = 1 - t
        return (u * u * ax + 2 * u * t * cx + t * t * bx, u * u * ay + 2 * u * t * cy + t * t * by)

    def side_normals(self):
        """Unit normals of the left and the right side: the left side faces (dy, -dx)."""
        dx, dy = self.b[0] - self.a[0], self.b[1] - self.a[1]
        length = math.hypot(dx, dy)
        return {"left": (dy / length, -dx / length), "right": (-dy / length, dx / length)}

    def middle(self):
        return self.point(0.5)


class Room:
    def __init__(self, name, outline, floor, walls, rotation=0.0, ceiling="#FFFFFF",
                 label_offset=(0.0, 0.0)):
        """outline: points of the centre lines, each (x, y) or (x, y, (cx, cy)) when the edge
        from it to the next point is curved; floor: a material key or a colour; walls: the
        colour or the material key of the room's wall sides."""
        self.name, self.outline, self.floor, self.walls = name, outline, floor, walls
        self.rotation, self.ceiling, self.label_offset = rotation, ceiling, label_offset
        self.points = []  # the inner outline, filled by `fit_rooms`

    def contains(self, x, y):
        inside = False
        pts = [p[:2] for p in self.outline]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside


class Surface:
    """A drawn surface, given on the inner faces: raised when it has a thickness, a hole in the
    floor when it is a cut-out."""

    def __init__(self, name, points, finish, thickness=0.0, cutout=False):
        self.name, self.points, self.floor = name, points, finish
        self.thickness, self.cutout = thickness, cutout


class Item:
    """A placed catalogue item: (x, y) is the middle of its footprint, z its elevation; the
    size is the model's unless given."""

    def __init__(self, key, x, y, rotation=0.0, z=0.0, type="furniture", materials=None,
                 light=None, size=None):
        self.key, self.x, self.y, self.z, self.rotation = key, x, y, z, rotation
        self.type, self.materials, self.light = type, materials or {}, light
        self.legacy = key in LEGACY
        record = LEGACY[key] if self.legacy else PRODUCT[key]
        self.asset = record.id
        self.size = size or record.size


class Design:
    """One drawing of a floor. Making it moves the room outlines onto the inner faces of the
    walls and gives every wall side the finish of the room it faces."""

    def __init__(self, id, name, walls, rooms, items, surfaces=(), labels=(), ceilings=True):
        self.id, self.name, self.walls, self.rooms = id, name, walls, rooms
        self.items, self.surfaces, self.labels = items, list(surfaces), list(labels)
        self.ceilings = ceilings
        fit_rooms(self)
        decorate(self)


def edge_thickness(design, p, q):
    """The thickness of the wall under the outline edge p-q (half of it lies in the room)."""
    for wall in design.walls:
        a, b = wall.a, wall.b
        dx, dy = b[0] - a[0], b[1] - a[1]
        length2 = dx * dx + dy * dy

        def along(point):
            cross = (point[0] - a[0]) * dy - (point[1] - a[1]) * dx
            if abs(cross) > 1e-6 * math.sqrt(length2):
                return None
            return ((point[0] - a[0]) * dx + (point[1] - a[1]) * dy) / length2

        s, t = along(p), along(q)
        if s is not None and t is not None and max(s, t) > 1e-9 and min(s, t) < 1 - 1e-9:
            return wall.thickness
    raise ValueError("no wall under the edge %s-%s" % (p, q))


def fit_rooms(design):
    """Each room's outline moved in from the centre lines onto the inner faces of its walls."""
    for room in design.rooms:
        pts = [p[:2] for p in room.outline]
        n = len(pts)
        area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1]
                   for i in range(n))
        lines = []
        for i in range(n):
            p, q = pts[i], pts[(i + 1) % n]
            dx, dy = q[0] - p[0], q[1] - p[1]
            length = math.hypot(dx, dy)
            normal = (-dy / length, dx / length) if area > 0 else (dy / length, -dx / length)
            d = edge_thickness(design, p, q) / 2
            lines.append(((p[0] + normal[0] * d, p[1] + normal[1] * d), (dx, dy), normal, d))
        room.points = []
        for i in range(n):
            (p0, d0, _, _), (p1, d1, n1, e1) = lines[i - 1], lines[i]
            det = d0[0] * d1[1] - d0[1] * d1[0]
            if abs(det) < 1e-9:
                point = (pts[i][0] + n1[0] * e1, pts[i][1] + n1[1] * e1)
            else:
                s = ((p1[0] - p0[0]) * d1[1] - (p1[1] - p0[1]) * d1[0]) / det
                point = (p0[0] + d0[0] * s, p0[1] + d0[1] * s)
            control = None
            if len(room.outline[i]) > 2:
                cx, cy = room.outline[i][2]
                control = (cx + n1[0] * e1, cy + n1[1] * e1)
            room.points.append((r4(point[0]), r4(point[1])) +
                               ((tuple(r4(c) for c in control),) if control else ()))


def decorate(design):
    """Gives each wall side the wall finish of the room it faces, or the outside render."""
    for wall in design.walls:
        mx, my = wall.middle()
        for side, (nx, ny) in wall.side_normals().items():
            probe = (mx + nx * (wall.thickness / 2 + 0.05), my + ny * (wall.thickness / 2 + 0.05))
            room = next((r for r in design.rooms if r.contains(*probe)), None)
            finish = room.walls if room else OUTSIDE
            decor = ({"color": finish} if finish.startswith("#")
                     else {"refid": MATERIAL[finish].ref, "color": MATERIAL[finish].colour})
            if side in wall.art:
                decor["texture"] = wall.art[side]
            wall.decor[side] = decor


def art(picture, start, top, width, height):
    """A picture on a wall side: `start` is its left edge's distance from the side's start,
    `top` its top edge's distance below the wall's top, all in metres."""
    return {"tlx": cm(start), "tly": cm(top), "brx": cm(start + width), "bry": cm(top + height),
            "src": art_url(picture), "fit": "free"}


# Interior finishes
LIVING_WALLS, KITCHEN_WALLS, BEDROOM_WALLS = "#f3eee6", "#eef1ea", "#dfe5ea"
HALL_WALLS, STUDY_WALLS, LOFT_WALLS, GUEST_WALLS = "#ece5d9", "#e7e0d2", "#f4f1ea", "#e4ece3"
THRESHOLD_OAK = {"color": "#9a7452"}
THRESHOLD_STONE = {"refid": "slate_40"}


def door(t, code="1102", **kwargs):
    width, height = (0.9, 2.05) if code == "1102" else (1.0, 2.1)
    return Opening("door", code, t, width, height, **kwargs)


def window(t, width, height, sill, code="2201"):
    return Opening("window", code, t, width, height, sill, frame="#3c3f41")


def ground_floor():
    lamp_on = {"on": True, "color": "#ffdcaa", "watt": 60}
    walls = [
        # outside, clockwise on the drawing from the top left corner
        Wall((0, 0), (1.0, 0), EXTERIOR),
        Wall((1.0, 0), (4.6, 0), EXTERIOR, control=(2.8, -1.6),
             openings=[window(0.175, 0.7, 1.4, 0.7), Opening("window", "7001", 0.5, 1.0, 1.9, 0.5,
                                                             frame="#3c3f41"),
                       window(0.825, 0.7, 1.4, 0.7)]),
        Wall((4.6, 0), (5.6, 0), EXTERIOR),
        Wall((5.6, 0), (10, 0), EXTERIOR, openings=[window(2.4 / 4.4, 1.2, 1.1, 1.05)]),
        Wall((10, 0), (10, 3.4), EXTERIOR, openings=[window(0.62, 1.0, 1.3, 0.85)]),
        Wall((10, 3.4), (10, 5.6), EXTERIOR, openings=[window(0.5, 1.2, 1.4, 0.8)]),
        Wall((10, 5.6), (10, 6.8), EXTERIOR),
        Wall((10, 6.8), (8.8, 8), EXTERIOR,
             openings=[Opening("window", "7000", 0.5, 0.7, 0.7, 1.3, frame="#3c3f41")]),
        Wall((8.8, 8), (5.6, 8), EXTERIOR),
        Wall((5.6, 8), (4.2, 8), EXTERIOR,
             openings=[door(0.5, "1105", door="#35495e", threshold=THRESHOLD_STONE)]),
        Wall((4.2, 8), (0, 8), EXTERIOR, openings=[window(0.52, 1.4, 1.4, 0.8)]),
        Wall((0, 8), (0, 4.4), EXTERIOR, openings=[window(0.5, 1.0, 1.4, 0.8)]),
        Wall((0, 4.4), (0, 0), EXTERIOR),
        # inside
        Wall((5.6, 0), (5.6, 3.4), INTERIOR,
             openings=[Opening("opening", "222", 0.8 / 3.4, 1.0, 2.1)],
             art={"right": art("shapes", 1.95, 0.75, 1.0, 0.6)}),
        Wall((5.6, 3.4), (5.6, 4.4), INTERIOR),
        Wall((5.6, 4.4), (5.6, 5.6), INTERIOR, openings=[door(0.5, threshold=THRESHOLD_OAK)]),
        Wall((5.6, 5.6), (5.6, 8), INTERIOR, openings=[door(1.3 / 2.4, threshold=THRESHOLD_OAK)]),
        Wall((5.6, 3.4), (10, 3.4), INTERIOR),
        Wall((5.6, 5.6), (10, 5.6), INTERIOR),
        Wall((0, 4.4), (4.2, 4.4), INTERIOR,
             art={"right": art("harbour", 1.5, 0.7, 1.2, 0.6)}),
        Wall((4.2, 4.4), (5.6, 4.4), INTERIOR, openings=[door(0.5, threshold=THRESHOLD_OAK)]),
        Wall((4.2, 4.4), (4.2, 8), INTERIOR, openings=[door(0.7 / 3.6, threshold=THRESHOLD_OAK)]),
    ]
    rooms = [
        Room("Living room", [(0, 0), (1.0, 0, (2.8, -1.6)), (4.6, 0), (5.6, 0), (5.6, 4.4),
                             (0, 4.4)], "oak_natural", LIVING_WALLS, rotation=90,
             label_offset=(0.0, -0.6)),
        Room("Kitchen", [(5.6, 0), (10, 0), (10, 3.4), (5.6, 3.4)], "tile_beige_30",
             KITCHEN_WALLS, label_offset=(0.0, 0.2)),
        Room("Study", [(5.6, 3.4), (10, 3.4), (10, 5.6), (5.6, 5.6)], "oak_natural", STUDY_WALLS),
        Room("Bathroom", [(5.6, 5.6), (10, 5.6), (10, 6.8), (8.8, 8), (5.6, 8)], "tile_grey_20",
             "tile_white_15"),
        Room("Hall", [(4.2, 4.4), (5.6, 4.4), (5.6, 8), (4.2, 8)], "slate_40", HALL_WALLS),
        Room("Bedroom", [(0, 4.4), (4.2, 4.4), (4.2, 8), (0, 8)], "ash_light", BEDROOM_WALLS,
             rotation=90, label_offset=(0.0, 0.9)),
    ]
    shower = Surface("Shower", [(5.66, 5.66), (6.56, 5.66), (6.56, 6.46), (5.66, 6.46)],
                     "#eeeeea", thickness=0.05)
    inner = 0.125  # half an outside wall
    side = 0.06  # half an inside wall
    items = [
        # living room
        Item("stair_oak_straight", 0.2 + 1.8, 4.4 - side - 0.45, 180, type="structural"),
        Item("sofa_3s_linnea", 5.6 - side - 0.46, 2.45, 90, materials={"Fabric": "3102"}),
        Item("rug_wool_200", 3.7, 2.4, 90),
        Item("coffee_table_oak", 3.9, 2.4, 90),
        Item("armchair_linnea", 3.5, 1.0, facing(0.2, 1)),
        Item("tv_bench_walnut", inner + 0.21, 2.4, 270),
        Item("tv_55", inner + 0.03, 2.4, 270, z=1.05),
        Item("floor_lamp_arc", 4.5, 0.6, 0, light=lamp_on),
        Item("plant", 0.45, 0.5, 0, size=(0.55, 0.55, 1.4)),
        # kitchen
        Item("kitchen_cooker_60", 6.5, inner + 0.30, 0),
        Item("kitchen_base_60", 7.1, inner + 0.30, 0),
        Item("kitchen_sink_120", 8.0, inner + 0.30, 0),
        Item("kitchen_base_60", 8.9, inner + 0.30, 0),
        Item("fridge_tall_60", 9.5, inner + 0.325, 0),
        Item("kitchen_wall_120", 6.8, inner + 0.175, 0, z=1.45),
        Item("dining_table_160", 7.9, 2.3, 0),
        Item("dining_chair_oak", 7.5, 1.6, 0),
        Item("dining_chair_oak", 8.3, 1.6, 0),
        Item("dining_chair_oak", 7.5, 3.0, 180),
        Item("dining_chair_oak", 8.3, 3.0, 180),
        # hall
        Item("shoe_cabinet_100", 4.2 + side + 0.175, 7.1, 270),
        # bedroom
        Item("bed_double_160", 2.1, 4.4 + side + 1.025, 0),
        Item("nightstand_walnut", 0.95, 4.4 + side + 0.20, 0),
        Item("nightstand_walnut", 3.25, 4.4 + side + 0.20, 0),
        Item("table_lamp_ceramic", 3.25, 4.4 + side + 0.20, 0, z=0.5, light=lamp_on),
        Item("wardrobe_3door", 4.2 - side - 0.30, 6.75, 90),
        # study
        Item("desk_oak_140", 8.2, 3.4 + side + 0.35, 0),
        Item("office_chair_mesh", 8.2, 4.45, 180),
        Item("bookshelf_oak_90", 6.35, 3.4 + side + 0.175, 0),
        # bathroom
        Item("bath_170", 8.95, 5.6 + side + 0.375, 0),
        Item("washbasin_unit_60", 7.3, 5.6 + side + 0.225, 0),
        Item("toilet_floor", 6.55, 8 - inner - 0.325, 180),
    ]
    labels = [{"text": "Entrance", "x": 4.9, "y": 8.55, "fontSize": 28, "align": "center"}]
    return Design(101, "Ground floor", walls, rooms, items, surfaces=[shower], labels=labels)


def loft():
    knee, ridge = 1.5, 3.3
    slope_up, slope_down = (knee, ridge), (ridge, knee)
    walls = [
        Wall((0, 0), (5.6, 0), EXTERIOR, (knee, knee)),
        Wall((5.6, 0), (10, 0), EXTERIOR, (knee, knee)),
        Wall((10, 0), (10, 2.2), EXTERIOR, slope_up,
             openings=[Opening("window", "7000", 1.6 / 2.2, 0.8, 0.8, 1.2, frame="#3c3f41")]),
        Wall((10, 2.2), (10, 4.4), EXTERIOR, slope_down),
        Wall((10, 4.4), (5.6, 4.4), EXTERIOR, (knee, knee)),
        Wall((5.6, 4.4), (0, 4.4), EXTERIOR, (knee, knee)),
        Wall((0, 4.4), (0, 2.2), EXTERIOR, slope_up),
        Wall((0, 2.2), (0, 0), EXTERIOR, slope_down, openings=[window(0.9 / 2.2, 0.9, 1.1, 0.95)]),
        Wall((5.6, 0), (5.6, 2.2), INTERIOR, slope_up),
        Wall((5.6, 2.2), (5.6, 4.4), INTERIOR, slope_down,
             openings=[door(0.5 / 2.2, threshold=THRESHOLD_OAK)]),
    ]
    rooms = [
        Room("Loft", [(0, 0), (5.6, 0), (5.6, 2.2), (5.6, 4.4), (0, 4.4), (0, 2.2)],
             "oak_natural", LOFT_WALLS, rotation=90),
        Room("Guest room", [(5.6, 0), (10, 0), (10, 2.2), (10, 4.4), (5.6, 4.4), (5.6, 2.2)],
             "ash_light", GUEST_WALLS, rotation=90),
    ]
    stair_well = Surface("", [(0.2, 3.44), (3.8, 3.44), (3.8, 4.275), (0.2, 4.275)], "#ffffff",
                         cutout=True)
    inner, side = 0.125, 0.06
    items = [
        Item("railing_steel_320", 2.2, 3.44 - 0.03, 0, type="structural"),
        Item("desk_oak_140", inner + 0.35, 1.3, 270),
        Item("office_chair_mesh", 1.05, 1.3, 90),
        Item("bookshelf_oak_90", 5.6 - side - 0.175, 1.2, 90),
        Item("armchair_linnea", 3.2, 1.7, facing(-0.4, 1)),
        Item("rug_wool_200", 3.0, 1.9, 0),
        Item("plant", 4.95, 0.45, 0, size=(0.5, 0.5, 1.2)),
        Item("bed_single_90", 10 - inner - 1.0, 2.4, 90),
        Item("nightstand_walnut", 10 - inner - 0.2, 3.2, 90),
        Item("dining_chair_oak", 6.3, 0.9, facing(0.3, 1)),
    ]
    return Design(201, "Loft", walls, rooms, items, surfaces=[stair_well], ceilings=False)


# ---------------------------------------------------------------------------------------------
# The project in the JSON project format (centimetres)


def finish(value):
    """A floor or threshold finish: a colour text or a material key."""
    if value.startswith("#"):
        return {"color": value}
    material = MATERIAL[value]
    return {"color": material.colour, "refid": material.ref}


def threshold_json(threshold):
    if "refid" in threshold:
        return {"refid": MATERIAL[threshold["refid"]].ref}
    return dict(threshold)


def poly_json(points):
    out = []
    for p in points:
        point = {"x": cm(p[0]), "y": cm(p[1])}
        if len(p) > 2:
            point.update(cx=cm(p[2][0]), cy=cm(p[2][1]))
        out.append(point)
    return out


def wall_json(wall):
    out = {
        "a": {"x": cm(wall.a[0]), "y": cm(wall.a[1])}, "az": {"z": 0, "h": cm(wall.heights[0])},
        "b": {"x": cm(wall.b[0]), "y": cm(wall.b[1])}, "bz": {"z": 0, "h": cm(wall.heights[1])},
        "thickness": cm(wall.thickness), "balance": 0.5,
        "decor": {"left": wall.decor["left"], "right": wall.decor["right"]},
    }
    if wall.control:
        out["c"] = {"x": cm(wall.control[0]), "y": cm(wall.control[1])}
    openings = []
    for o in wall.openings:
        entry = {"t": r4(o.t), "type": o.kind, "z": cm(o.z), "width": cm(o.width),
                 "z_height": cm(o.height), "mirrored": [0, 0], "doorColor": o.door,
                 "frameColor": o.frame, "refid": o.code}
        if o.threshold:
            entry["threshold"] = threshold_json(o.threshold)
        openings.append(entry)
    if openings:
        out["openings"] = openings
    return out


def area_json(room):
    out = {"name": room.name}
    out.update(finish(room.floor))
    out.update({"layer": 0, "rotation": room.rotation, "name_x": cm(room.label_offset[0]),
                "name_y": cm(room.label_offset[1]), "sx": 100, "sy": 100, "tx": 0, "ty": 0,
                "poly": poly_json(room.points),
                "ceiling": {"color": room.ceiling, "enabled": True}})
    return out


def surface_json(surface):
    out = {"name": surface.name}
    out.update(finish(surface.floor))
    out.update({"layer": 1, "rotation": 0, "isCutout": surface.cutout,
                "hideIn3D": False, "thickness": cm(surface.thickness),
                "poly": poly_json(surface.points)})
    return out


def item_json(item):
    w, d, h = item.size
    out = {"type": item.type, "x": cm(item.x), "y": cm(item.y), "z": cm(item.z),
           "width": cm(w), "height": cm(d), "z_height": cm(h), "rotation": item.rotation,
           "mirrored": [0, 0], "refid": item.asset}
    if item.materials:
        out["materials"] = dict(item.materials)
    if item.light:
        out["light"] = dict(item.light)
    return out


def label_json(label):
    return {"text": label["text"], "x": cm(label["x"]), "y": cm(label["y"]),
            "fontFamily": "Arial", "fontSize": label["fontSize"], "fontColor": "#333333",
            "align": label["align"], "rotation": 0, "bold": False, "italic": False}


def design_json(design):
    return {
        "id": design.id, "name": design.name, "settings": {"showCeilings3D": design.ceilings},
        "walls": [wall_json(w) for w in design.walls],
        "areas": [area_json(r) for r in design.rooms],
        "surfaces": [surface_json(s) for s in design.surfaces],
        "labels": [label_json(label) for label in design.labels],
        "items": [item_json(i) for i in design.items],
    }


def camera(name, id, position, target, kind, fov=60):
    """A saved camera in document axes (z up): eye position and look-at point in metres."""
    direction = _normalise(_sub(target, position))
    side = _normalise(_cross(direction, (0, 0, 1)))
    up = _cross(side, direction)
    return {"name": name, "id": id, "fov": fov, "position": position,
            "direction": tuple(r4(c) for c in direction), "up": tuple(r4(c) for c in up),
            "kind": kind}


SUN = {"day": True, "intensity": 50, "altitude": 40, "azimuth": 150}

FLOORS = [
    {"id": 1, "name": "Ground floor", "height": 2.8, "design": ground_floor,
     "cameras": [camera("Overview", 1, (5.0, 15.5, 12.0), (5.0, 4.0, 0.0), "overview"),
                 camera("Living room", 2, (4.3, 3.3, 1.6), (1.6, 0.2, 1.2), "walkthrough"),
                 camera("Kitchen", 3, (6.2, 3.0, 1.6), (9.0, 0.6, 1.0), "walkthrough")]},
    {"id": 2, "name": "Loft", "height": 3.0, "design": loft,
     "cameras": [camera("Loft overview", 4, (5.0, 11.5, 9.0), (5.0, 2.2, 0.0), "overview")]},
]
PROJECT_NAME = "Alder Row maisonette"


def camera_json(c):
    return {"name": c["name"], "id": c["id"], "fov": c["fov"],
            "x": cm(c["position"][0]), "y": cm(c["position"][1]), "z": cm(c["position"][2]),
            "dx": c["direction"][0], "dy": c["direction"][1], "dz": c["direction"][2],
            "ux": c["up"][0], "uy": c["up"][1], "uz": c["up"][2],
            "type_name": "orbital" if c["kind"] == "overview" else "walkthrough",
            "ortho": False, "ortho_height": 1000, "lightSettings": dict(SUN)}


def project_json(designs):
    floors = []
    for floor, design in zip(FLOORS, designs):
        floors.append({"id": floor["id"], "name": floor["name"], "height": cm(floor["height"]),
                       "cameras": [camera_json(c) for c in floor["cameras"]],
                       "designs": [design_json(design)]})
    return {"name": PROJECT_NAME, "floors": floors}


# ---------------------------------------------------------------------------------------------
# The same project in the Kvml markup (metres)


def num(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def triple(*values):
    return " ".join(num(v) for v in values)


def kvml_project(designs):
    import xml.etree.ElementTree as ET

    def sub(parent, tag, text=None, **attributes):
        element = ET.SubElement(parent, tag, {k: str(v) for k, v in attributes.items()})
        if text is not None:
            element.text = text if isinstance(text, str) else num(text)
        return element

    def decor(parent, side, d):
        attributes = {"color": d["color"]}
        if "refid" in d:
            attributes["refid"] = d["refid"]
        element = sub(parent, side, **attributes)
        if "texture" in d:
            t = d["texture"]
            sub(element, "texture", tlx=num(t["tlx"]), tly=num(t["tly"]), brx=num(t["brx"]),
                bry=num(t["bry"]), src=t["src"], fit=t["fit"])

    def cameras(parent, list_):
        holder = sub(parent, "cameras")
        for order, c in enumerate(list_):
            element = sub(holder, "camera")
            sub(element, "name", c["name"])
            sub(element, "id", str(c["id"]))
            sub(element, "list-order", str(order))
            sub(element, "fov", c["fov"])
            sub(element, "points", triple(*c["position"]))
            sub(element, "direction", triple(*c["direction"]))
            sub(element, "u-vector", triple(*c["up"]))
            sub(element, "type-name", "orbit" if c["kind"] == "overview" else "walkthrough")
            sub(element, "ortho", "false")
            sub(element, "ortho-height", 10)
            sun = sub(element, "light-settings")
            sub(sun, "day", "true")
            for key in ("intensity", "altitude", "azimuth"):
                sub(sun, key, SUN[key])

    def finish_xml(parent, value):
        if value.startswith("#"):
            sub(parent, "color", value)
        else:
            sub(parent, "color", MATERIAL[value].colour)
            sub(parent, "asset", refid=MATERIAL[value].ref)

    def outline(points):
        lists = []
        for i, p in enumerate(points):
            q = points[(i + 1) % len(points)]
            numbers = [p[0], p[1], 0, q[0], q[1], 0]
            if len(p) > 2:
                numbers += [p[2][0], p[2][1], 0]
            lists.append(triple(*numbers))
        return ",".join(lists)

    def design_xml(parent, design):
        element = sub(parent, "design")
        sub(element, "id", str(design.id))
        sub(element, "name", design.name)
        sub(sub(element, "settings"), "showCeilings3D", "true" if design.ceilings else "false")
        # The markup refers to catalogue items through an asset map whose two-dimensional
        # picture path names the catalogue id.
        assets = sub(element, "assets")
        keys = {}
        for item in design.items:
            if item.asset not in keys:
                keys[item.asset] = "a%d" % (len(keys) + 1)
                entry = sub(assets, "asset", id=keys[item.asset])
                sub(entry, "url2d", "img_2ds/%s/plan.png" % item.asset)
        lines = sub(element, "lines")
        for wall in design.walls:
            line = sub(lines, "line")
            sub(line, "type", "wall")
            base = [wall.a[0], wall.a[1], 0, wall.b[0], wall.b[1], 0]
            if wall.control:
                base += [wall.control[0], wall.control[1], 0]
            top = [wall.a[0], wall.a[1], wall.heights[0], wall.b[0], wall.b[1], wall.heights[1]]
            sub(line, "points", triple(*base) + "," + triple(*top))
            sub(line, "thickness", wall.thickness)
            sub(line, "balance", 0.5)
            for side in ("left", "right"):
                decor(line, side, wall.decor[side])
            sub(line, "color", OUTSIDE)
        areas = sub(element, "areas")
        for room in design.rooms:
            area = sub(areas, "area")
            sub(area, "type", "generated_area")
            sub(area, "points", outline(room.points))
            sub(area, "name", room.name)
            finish_xml(area, room.floor)
            sub(area, "layer", "0")
            sub(area, "rotation", triple(0, 0, room.rotation))
            ceiling = sub(area, "ceiling")
            sub(ceiling, "color", room.ceiling)
            sub(ceiling, "enabled", "true")
            sub(area, "name-x", cm(room.label_offset[0]))
            sub(area, "name-y", cm(room.label_offset[1]))
            sub(area, "sx", 100)
            sub(area, "sy", 100)
        for surface in design.surfaces:
            area = sub(areas, "area")
            sub(area, "type", "custom_area")
            sub(area, "points", outline(surface.points))
            if surface.name:
                sub(area, "name", surface.name)
            finish_xml(area, surface.floor)
            sub(area, "layer", "1")
            sub(area, "isCutout", "true" if surface.cutout else "false")
            sub(area, "thickness", surface.thickness)
        objects = sub(element, "objects")
        for wall in design.walls:
            angle = wall_angle(wall.a, wall.b)
            for o in wall.openings:
                x, y = wall.point(o.t)
                obj = sub(objects, "object")
                sub(obj, "type", o.kind)
                sub(obj, "points", triple(x, y, o.z))
                sub(obj, "size", triple(o.width, wall.thickness, o.height))
                sub(obj, "rotation", triple(0, 0, angle))
                sub(obj, "mirrored", triple(0, 0, 0))
                sub(obj, "asset", refid=o.code)
                sub(obj, "frameColor", o.frame)
                sub(obj, "doorColor", o.door)
                if o.threshold:
                    t = threshold_json(o.threshold)
                    holder = sub(obj, "threshold")
                    if "color" in t:
                        sub(holder, "color", t["color"])
                    if "refid" in t:
                        sub(holder, "asset", refid=t["refid"])
        for item in design.items:
            obj = sub(objects, "object")
            sub(obj, "type", item.type)
            sub(obj, "points", triple(item.x, item.y, item.z))
            sub(obj, "size", triple(*item.size))
            sub(obj, "rotation", triple(0, 0, item.rotation))
            sub(obj, "mirrored", triple(0, 0, 0))
            sub(obj, "asset", refid=keys[item.asset])
            if item.light:
                light = sub(obj, "light")
                sub(light, "on", "true" if item.light["on"] else "false")
                sub(light, "color", item.light["color"])
                sub(light, "watt", item.light["watt"])
            if item.materials:
                holder = sub(obj, "materials")
                for name, value in item.materials.items():
                    sub(holder, "material", name=name, value=value)
        for label in design.labels:
            obj = sub(objects, "object")
            sub(obj, "type", "text")
            sub(obj, "text", label["text"])
            sub(obj, "points", triple(label["x"], label["y"], 0))
            sub(obj, "font-family", "Arial")
            sub(obj, "font-size", label["fontSize"] / 2)
            sub(obj, "font-color", "#333333")
            sub(obj, "align", label["align"])
            sub(obj, "rotation", 0)
            sub(obj, "font-bold", "false")
            sub(obj, "font-italic", "false")

    root = ET.Element("project")
    sub(root, "name", PROJECT_NAME)
    floors = sub(root, "floors")
    for floor, design in zip(FLOORS, designs):
        element = sub(floors, "floor")
        sub(element, "id", str(floor["id"]))
        sub(element, "name", floor["name"])
        sub(element, "height", floor["height"])
        cameras(element, floor["cameras"])
        design_xml(sub(element, "designs"), design)
    ET.indent(root)
    return b'<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, "utf-8") + b"\n"


# ---------------------------------------------------------------------------------------------
# The catalogue: service replies and content files, laid out by URL path under catalogue/.
# Every file answers a GET of its path, with two exceptions that answer a POST:
# search/products/ids and search/materials/ids. The product and material searches always
# post to the same URL, so a server answers every POST there with the whole file; the engine
# takes the records it asked for and ignores the others.


def search_reply(hits):
    return {"took": 2, "timed_out": False,
            "hits": {"total": {"value": len(hits), "relation": "eq"}, "max_score": 1.0,
                     "hits": hits}}


def product_hit(product):
    low, high = product.bbox()
    return {"_index": "products", "_id": product.id, "_score": 1.0, "_source": {
        "model": product.model, "name": product.name, "category": product.category,
        "bbox_min": low, "bbox_max": high, "level": 0,
        "surface_height": round(product.surface * 100, 1), "is_glb": True,
        "tags": product.tags, "materials": product.materials,
        "light": dict(product.light) if product.light else None,
        "meta_type": None, "meta": None}}


def material_hit(material):
    return {"_index": "materials", "_id": material.id, "_score": 1.0, "_source": {
        "name": material.name, "class_name": material.class_name, "texture": material.file,
        "width": material.width, "height": material.height, "color": material.colour}}


def legacy_reply(assets):
    rows = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<assets>"]
    for asset in assets:
        rows += ["  <asset id=\"%s\">" % asset.id,
                 "    <name>%s</name>" % asset.name,
                 "    <url2d>img_2ds/%s/plan.png</url2d>" % asset.id,
                 "    <url3>%s</url3>" % asset.url3,
                 "  </asset>"]
    rows.append("</assets>")
    return ("\n".join(rows) + "\n").encode()


def swap_material_glb(id):
    name, colour = FABRICS[id]
    swatch = Shape()
    swatch.box(name, -0.05, 0.05, 0.0, 0.1, -0.05, 0.05)
    return shape_glb(swatch, {name: pbr_material(name, colour, roughness=0.95)}, "swatch")


def design_materials(design):
    """The material names that the geometry of a design uses, as the engine asks for them."""
    names = set()
    for wall in design.walls:
        for side in ("left", "right"):
            d = wall.decor[side]
            names.add(d.get("refid") or d["color"])
            if "texture" in d:
                names.add("url:" + d["texture"]["src"])
        for o in wall.openings:
            if o.threshold and o.kind != "window":
                t = threshold_json(o.threshold)
                names.add(t.get("refid") or t["color"])
    for room in design.rooms + design.surfaces:
        f = finish(room.floor)
        names.add(f.get("refid") or f["color"])
    return names


def requests_of(design):
    """Every request that the engine makes to show one design, in CDN mode 1 and material
    quality 1: method, path relative to the catalogue root, the file that answers it and, for
    a POST, the body that the engine sends."""
    requests = []

    def add(method, path, file=None, body=None):
        entry = {"method": method, "path": path, "file": file or path.lstrip("/")}
        if body is not None:
            entry["body"] = body
        if entry not in requests:
            requests.append(entry)

    search, assets = BASE_URLS["searchServiceUrl"], BASE_URLS["assetServiceUrl"]
    ids = sorted({i.asset for i in design.items})
    long_ids = [i for i in ids if len(i) > 10]
    short_ids = [i for i in ids if len(i) <= 10]
    if long_ids:
        add("POST", search + "/products/ids", body={"ids": long_ids})
    for start in range(0, len(short_ids), 20):
        add("GET", assets + "/assets/multiple_ids?ids=" + ",".join(short_ids[start:start + 20]))
    codes = sorted({o.code for w in design.walls for o in w.openings})
    for code in codes:
        if code in OPENINGS:
            add("GET", "%s/assets/slices/%s/gltf/%s.glb"
                % (BASE_URLS["legacyAssetBaseUrl"], code, code))
    for item in design.items:
        if item.legacy:
            add("GET", "/" + LEGACY[item.key].path)
        else:
            add("GET", "%s/%s.glb" % (BASE_URLS["gltfLowQualityBaseUrl"],
                                      PRODUCT[item.key].model))
        for material_id in item.materials.values():
            add("GET", "%s/gltf/2.0/%s.glb" % (BASE_URLS["materialBaseUrl"], material_id))
    names = sorted(design_materials(design))
    refs = [n[3:] for n in names if n.startswith("rs-")]
    if refs:
        add("POST", search + "/materials/ids", body={"ids": refs})
    for material in MATERIALS:
        if material.id in refs:
            add("GET", "%s/cdb/textures/floor_and_wall/original/%s"
                % (BASE_URLS["thumbnailBaseUrl"], material.file))
    for name in names:
        if name.startswith("url:"):
            add("GET", name[4:].replace(PLACEHOLDER_ORIGIN, ""))
    return requests


def catalogue_files(designs):
    """path relative to the catalogue folder -> bytes"""
    files = {}

    def put(path, data):
        files[path] = data if isinstance(data, bytes) else (
            json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode()

    put("search/products/ids", search_reply([product_hit(p) for p in PRODUCTS]))
    put("search/materials/ids", search_reply([material_hit(m) for m in MATERIALS]))
    put("assetservice/assets/multiple_ids?ids=" + PLANT.id, legacy_reply([PLANT]))
    put(PLANT.path, PLANT.model())
    for code, (_, build) in OPENINGS.items():
        put("legacy/assets/slices/%s/gltf/%s.glb" % (code, code),
            shape_glb(build(), OPENING_MATERIALS, "opening_" + code))
    for product in PRODUCTS:
        put("gltf-low/%s.glb" % product.model, product.glb())
    # One fallback model: what the media server keeps for a product whose model fails to load.
    sofa = PRODUCT[FALLBACK]
    names = {m for _, parts, _ in sofa.shape.nodes for m in parts}
    put(fallback_path(sofa), unit_model(sofa.shape, {m: argb(PALETTE[m]) for m in names}))
    for id in FABRICS:
        put("materials/gltf/2.0/%d.glb" % id, swap_material_glb(id))
    for material in MATERIALS:
        picture = material.draw()
        put("thumbnails/cdb/textures/floor_and_wall/original/" + material.file, picture.png())
        put("thumbnails/cdb/textures/floor_and_wall/thumbnails/" + material.file,
            shrink(picture, 2).png())
    for name, draw in ART.items():
        put("art/%s.png" % name, draw().png())
    return files


FALLBACK = "sofa_3s_linnea"


def fallback_path(product):
    return "%s/cdb/webgl/%s.webglz" % (BASE_URLS["mediaBaseUrl"].lstrip("/"), product.id)


def manifest(designs, files):
    requests = {str(design.id): requests_of(design) for design in designs}
    for entry in (e for design in requests.values() for e in design):
        assert entry["file"] in files, entry
    return {
        "about": "The catalogue of the sample flat, laid out by URL path. Serve this folder "
                 "over HTTP, set each base URL below to the server's origin followed by its "
                 "path, and replace placeholderOrigin in the project text by the server's "
                 "origin. GET requests are answered by the file at the request's path (the "
                 "query included); the two POST paths are answered by their file whatever "
                 "the body. requestsByDesign names, per design id, every request that showing "
                 "the design makes with the default CDN mode 1 and material quality 1 (a POST "
                 "body lists the ids asked for; the engine may order them otherwise).",
        "baseUrls": BASE_URLS,
        "placeholderOrigin": PLACEHOLDER_ORIGIN,
        "projects": {"json": "../flat.json", "kvml": "../flat.kvml"},
        "cdnMode": 1,
        "materialQuality": 1,
        "requestsByDesign": requests,
        "fallbacks": [{
            "model": "/" + "gltf-low/%s.glb" % PRODUCT[FALLBACK].model,
            "fallback": "/" + fallback_path(PRODUCT[FALLBACK]),
            "about": "asked for only when the model fails; the sofa's fallback is in the "
                     "MessagePack model format, like the plant",
        }],
    }


def write(path, data):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def main():
    designs = [floor["design"]() for floor in FLOORS]
    shutil.rmtree(os.path.join(HERE, CATALOGUE), ignore_errors=True)
    write("flat.json", (json.dumps(project_json(designs), indent=1) + "\n").encode())
    write("flat.kvml", kvml_project(designs))
    files = catalogue_files(designs)
    for path, data in sorted(files.items()):
        write(os.path.join(CATALOGUE, path), data)
    write(os.path.join(CATALOGUE, "manifest.json"),
          (json.dumps(manifest(designs, files), indent=1) + "\n").encode())
    total = sum(len(d) for d in files.values())
    print("samples: %d catalogue files, %.0f KiB" % (len(files), total / 1024))


if __name__ == "__main__":
    sys.exit(main())
