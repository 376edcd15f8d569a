#!/usr/bin/env bash
# Writes a corpus of picture files of every format and kind the host inserts,
# each written by the usual tools (ImageMagick, libtiff's tools, libwebp's,
# libjpeg-turbo's, gifsicle, netpbm, pngcrush, PIL), to sweep the decoding
# with bench/tools/picture_sweep.cpp before and after a change:
#   scripts/picture-corpus.sh OUTDIR
# OUTDIR is emptied and refilled, one folder a format (png, jpeg, gif, bmp,
# ico, webp, tiff) and fuzz/ with copies of the fuzz seed corpora, so the
# paths stay the same across worktrees. The files are the same each run:
# the source pictures are drawn from a seeded generator, and the dates the
# tools would stamp are left out. A few kinds no tool here writes (an RLE4
# or top-down BMP, an XMP segment in a JPEG) are made from a tool's file by
# the helper below; their names say so (hand-).
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)

# The tools, from Debian's packages where missing.
need=()
command -v /usr/bin/convert >/dev/null 2>&1 && /usr/bin/convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
command -v tiffcp >/dev/null || need+=(libtiff-tools)
command -v cwebp >/dev/null || need+=(webp)
command -v cjpeg >/dev/null || need+=(libjpeg-turbo-progs)
command -v gifsicle >/dev/null || need+=(gifsicle)
command -v pnmtopng >/dev/null || need+=(netpbm)
command -v pngcrush >/dev/null || need+=(pngcrush)
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
if [ ${#need[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

# ImageMagick's own convert and Debian's Python (with PIL), whatever comes
# first on the PATH.
IM=/usr/bin/convert
PY=/usr/bin/python3
# No dates in what ImageMagick writes.
export SOURCE_DATE_EPOCH=0
# shellcheck disable=SC2054  # the commas are the define's own
IMX=(-define png:exclude-chunks=date,time +set date:create +set date:modify)

rm -rf "${out:?}"/{png,jpeg,gif,bmp,ico,webp,tiff,fuzz}
mkdir -p "$out"/{png,jpeg,gif,bmp,ico,webp,tiff,fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/helper.py" <<'PYEOF'
import io, random, struct, sys, zlib
from PIL import Image, ImageDraw, ImageCms, PngImagePlugin

def picture(w, h, seed, alpha=False):
    """A photo-like picture: gradients, shapes and seeded noise."""
    rnd = random.Random(seed)
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            r = (x * 255) // max(w - 1, 1)
            g = (y * 255) // max(h - 1, 1)
            b = ((x + y) * 127) // max(w + h - 2, 1) + 64
            n = rnd.randint(-24, 24)
            px[x, y] = (max(0, min(255, r + n)), max(0, min(255, g - n)), max(0, min(255, b + n // 2)))
    d = ImageDraw.Draw(im)
    for _ in range(6):
        x0, y0 = rnd.randrange(w), rnd.randrange(h)
        x1, y1 = x0 + rnd.randrange(1, max(2, w // 2)), y0 + rnd.randrange(1, max(2, h // 2))
        colour = (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
        (d.ellipse if rnd.random() < 0.5 else d.rectangle)((x0, y0, x1, y1), fill=colour)
    if not alpha:
        return im
    a = Image.new("L", (w, h))
    ap = a.load()
    for y in range(h):
        for x in range(w):
            # Opaque, clear and everything between.
            v = (x * 400) // max(w - 1, 1) - 72
            ap[x, y] = max(0, min(255, v))
    im.putalpha(a)
    return im

def bases(d):
    sizes = {"64x48": (64, 48), "1x1": (1, 1), "3x5": (3, 5), "17x9": (17, 9), "333x17": (333, 17),
             "150x1": (150, 1), "200x150": (200, 150), "2000x1500": (2000, 1500)}
    for name, (w, h) in sizes.items():
        seed = w * 7919 + h
        rgb = picture(w, h, seed)
        rgb.save(f"{d}/rgb-{name}.png")
        rgb.save(f"{d}/rgb-{name}.ppm")
        rgb.convert("L").save(f"{d}/grey-{name}.pgm")
        rgba = picture(w, h, seed, alpha=True)
        rgba.save(f"{d}/rgba-{name}.png")
    # The ICC profile, Exif and XMP written into pictures.
    # Its creation date and ID (a digest over the date) cleared: the same
    # bytes each run.
    icc = bytearray(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    icc[24:36] = bytes(12)
    icc[84:100] = bytes(16)
    open(f"{d}/srgb.icc", "wb").write(bytes(icc))
    exif = Image.Exif()
    exif[0x010F] = "Quillfen"      # Make
    exif[0x0110] = "Sweep"         # Model
    exif[0x0112] = 1               # Orientation
    exif[0x0131] = "picture-corpus"
    open(f"{d}/exif.bin", "wb").write(exif.tobytes())
    exif[0x0112] = 6
    open(f"{d}/exif-rotated.bin", "wb").write(exif.tobytes())
    open(f"{d}/xmp.xml", "w").write(
        '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
        '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
        '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>sweep</dc:title>'
        '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')

def load(d, name):
    return Image.open(f"{d}/{name}.png")

def png(d, o):
    rgb, rgba = load(d, "rgb-64x48"), load(d, "rgba-64x48")
    grey = rgb.convert("L")
    # Palettes of 2, 4, 16 and 256 colours, written at 1, 2, 4 and 8 bits.
    for bits in (1, 2, 4, 8):
        p = rgb.quantize(colors=1 << bits, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        p.save(f"{o}/pil-palette{bits}.png", bits=bits)
        p.save(f"{d}/palette{bits}.png", bits=bits)
        t = bytes((i * 255) // ((1 << bits) - 1) for i in range(1 << bits))
        p.save(f"{o}/pil-palette{bits}-trns-table.png", bits=bits, transparency=t)
        p.save(f"{d}/palette{bits}-trns.png", bits=bits, transparency=t)
    p = rgb.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    p.save(f"{o}/pil-palette8-trns-one.png", transparency=3)
    rgba.quantize(colors=200, method=Image.Quantize.FASTOCTREE).save(f"{o}/pil-palette8-from-rgba.png")
    rgb.convert("1").save(f"{o}/pil-grey1.png")
    grey.save(f"{o}/pil-grey8.png")
    grey.save(f"{d}/grey8.png")
    grey.save(f"{o}/pil-grey8-trns-key.png", transparency=128)
    grey.save(f"{d}/grey8-trns.png", transparency=128)
    grey.point(lambda v: v * 257).convert("I").convert("I;16").save(f"{o}/pil-grey16.png")
    rgb.save(f"{o}/pil-rgb8.png")
    rgb.save(f"{o}/pil-rgb8-trns-key.png", transparency=rgb.getpixel((5, 5)))
    rgb.save(f"{d}/rgb8-trns.png", transparency=rgb.getpixel((5, 5)))
    rgba.save(f"{o}/pil-rgba8.png")
    rgba.convert("LA").save(f"{o}/pil-grey-alpha8.png")
    rgb.save(f"{o}/pil-rgb8-compress0.png", compress_level=0)
    rgb.save(f"{o}/pil-rgb8-compress9.png", compress_level=9, optimize=True)
    # Text, compressed text, international text and Exif.
    info = PngImagePlugin.PngInfo()
    info.add_text("Title", "sweep")
    info.add_text("Comment", "compressed " * 40, zip=True)
    info.add_itxt("Description", "texte international", lang="fr", tkey="Description", zip=False)
    info.add_itxt("Author", "ü" * 50, zip=True)
    rgb.save(f"{o}/pil-rgb8-text-ztxt-itxt.png", pnginfo=info)
    rgb.save(f"{o}/pil-rgb8-exif.png", exif=open(f"{d}/exif.bin", "rb").read())
    rgba.save(f"{o}/pil-rgba8-icc-exif.png", icc_profile=open(f"{d}/srgb.icc", "rb").read(),
              exif=open(f"{d}/exif-rotated.bin", "rb").read())
    p.save(f"{o}/pil-palette8-icc.png", icc_profile=open(f"{d}/srgb.icc", "rb").read())
    # Animated PNG (the host reads the default image).
    frames = [rgb, rgb.transpose(Image.Transpose.FLIP_LEFT_RIGHT), rgb.transpose(Image.Transpose.FLIP_TOP_BOTTOM)]
    frames[0].save(f"{o}/pil-apng-rgb8.png", save_all=True, append_images=frames[1:], duration=100, loop=0)
    for name in ("1x1", "3x5", "17x9", "333x17", "150x1"):
        load(d, f"rgb-{name}").save(f"{o}/pil-rgb8-{name}.png")
        load(d, f"rgba-{name}").quantize(colors=16).save(f"{o}/pil-palette4-{name}.png", bits=4)
    for name in ("200x150", "2000x1500"):
        load(d, f"rgb-{name}").save(f"{o}/pil-rgb8-{name}.png")
        load(d, f"rgba-{name}").save(f"{o}/pil-rgba8-{name}.png")
        load(d, f"rgb-{name}").quantize(colors=256).save(f"{o}/pil-palette8-{name}.png")

def jpeg(d, o):
    rgb = load(d, "rgb-64x48")
    rgb.convert("CMYK").save(f"{o}/pil-cmyk-adobe.jpg", quality=85)
    load(d, "rgb-200x150").convert("CMYK").save(f"{o}/pil-cmyk-adobe-200x150.jpg")
    rgb.save(f"{o}/pil-exif-icc.jpg", exif=open(f"{d}/exif.bin", "rb").read(),
             icc_profile=open(f"{d}/srgb.icc", "rb").read())
    rgb.save(f"{o}/pil-exif-orientation6.jpg", exif=open(f"{d}/exif-rotated.bin", "rb").read())
    rgb.save(f"{o}/pil-progressive-optimized.jpg", progressive=True, optimize=True, quality=90)
    rgb.save(f"{o}/pil-444-q95.jpg", subsampling=0, quality=95)
    rgb.convert("L").save(f"{o}/pil-grey.jpg")
    # A profile over several APP2 segments.
    big = open(f"{d}/srgb.icc", "rb").read() * 200
    rgb.save(f"{o}/pil-icc-multisegment.jpg", icc_profile=big)

def xmp_jpeg(src, dst, xmp):
    """An APP1 XMP segment put after the JFIF one (as editors write it)."""
    data = open(src, "rb").read()
    body = b"http://ns.adobe.com/xap/1.0/\0" + open(xmp, "rb").read()
    seg = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
    at = 2
    if data[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", data[4:6])[0]
    open(dst, "wb").write(data[:at] + seg + data[at:])

def gif(d, o):
    rgb, rgba = load(d, "rgb-64x48"), load(d, "rgba-64x48")
    p = rgb.quantize(colors=64)
    p.save(f"{o}/pil-global-interlaced.gif")
    p.save(f"{o}/pil-global-not-interlaced.gif", interlace=False)
    p.save(f"{o}/pil-local-table.gif", include_color_table=True)
    p.save(f"{o}/pil-transparent-index.gif", transparency=5, interlace=False)
    p.save(f"{o}/pil-comment.gif", comment=b"written for the sweep")
    frames = [rgb.quantize(colors=32), rgb.transpose(Image.Transpose.FLIP_LEFT_RIGHT).quantize(colors=32),
              rgb.rotate(180).quantize(colors=32)]
    frames[0].save(f"{o}/pil-animated.gif", save_all=True, append_images=frames[1:], duration=80, loop=0)
    rframes = [rgba, rgba.transpose(Image.Transpose.FLIP_LEFT_RIGHT)]
    rframes[0].save(f"{o}/pil-animated-transparent.gif", save_all=True, append_images=rframes[1:], duration=80,
                    loop=0, disposal=2)
    for name in ("1x1", "3x5", "17x9", "333x17", "150x1"):
        load(d, f"rgb-{name}").quantize(colors=16).save(f"{o}/pil-{name}.gif")

def bmp(d, o):
    rgb, rgba = load(d, "rgb-64x48"), load(d, "rgba-64x48")
    rgb.convert("1").save(f"{o}/pil-1bit.bmp")
    rgb.convert("L").save(f"{o}/pil-grey8.bmp")
    rgb.quantize(colors=256).save(f"{o}/pil-palette8.bmp")
    rgb.quantize(colors=16).save(f"{o}/pil-palette16-colours-8bit.bmp")
    rgb.save(f"{o}/pil-rgb24.bmp")
    rgba.save(f"{o}/pil-rgba32.bmp")
    for name in ("1x1", "3x5", "17x9", "333x17", "150x1"):
        load(d, f"rgb-{name}").save(f"{o}/pil-rgb24-{name}.bmp")

def top_down(src, dst):
    """A bottom-up uncompressed BMP's rows turned top-down, its height negated."""
    data = bytearray(open(src, "rb").read())
    off = struct.unpack("<I", data[10:14])[0]
    w, h = struct.unpack("<ii", data[18:26])
    bits = struct.unpack("<H", data[28:30])[0]
    assert struct.unpack("<I", data[30:34])[0] in (0, 3), src  # no RLE top-down
    stride = ((w * bits + 31) // 32) * 4
    rows = [data[off + i * stride: off + (i + 1) * stride] for i in range(h)]
    data[off:off + stride * h] = b"".join(reversed(rows))
    data[22:26] = struct.pack("<i", -h)
    open(dst, "wb").write(bytes(data))

def rle4(src, dst):
    """A 4-bit BMP (ImageMagick's) rewritten with RLE4: runs and absolute runs."""
    data = open(src, "rb").read()
    off = struct.unpack("<I", data[10:14])[0]
    w, h = struct.unpack("<ii", data[18:26])
    assert struct.unpack("<H", data[28:30])[0] == 4 and struct.unpack("<I", data[30:34])[0] == 0, src
    stride = ((w * 4 + 31) // 32) * 4
    out = bytearray()
    for y in range(h):
        row = data[off + y * stride: off + y * stride + stride]
        px = [(row[i // 2] >> (4 if i % 2 == 0 else 0)) & 15 for i in range(w)]
        i = 0
        while i < w:
            j = i
            while j < w and j - i < 255 and px[j] == px[i]:
                j += 1
            if j - i >= 3:
                out += bytes((j - i, px[i] << 4 | px[i]))
                i = j
                continue
            j = i
            while j < w and j - i < 255 and not (j + 2 < w and px[j] == px[j + 1] == px[j + 2]):
                j += 1
            n = j - i
            if n < 3:
                for k in range(i, j):
                    out += bytes((1, px[k] << 4))
            else:
                pairs = bytes(((px[k] << 4) | (px[k + 1] if k + 1 < j else 0)) for k in range(i, j, 2))
                out += bytes((0, n)) + pairs + (b"\0" if len(pairs) % 2 else b"")
            i = j
        out += b"\0\0"
    out += b"\0\1"
    head = bytearray(data[:off])
    head[30:34] = struct.pack("<I", 2)
    head[34:38] = struct.pack("<I", len(out))
    head[2:6] = struct.pack("<I", off + len(out))
    open(dst, "wb").write(bytes(head) + bytes(out))

def ico(d, o):
    rgb, rgba = load(d, "rgb-64x48"), load(d, "rgba-64x48")
    rgba.save(f"{o}/pil-png-entries.ico", sizes=[(16, 16), (32, 32), (48, 48)])
    rgba.save(f"{o}/pil-bmp-entries.ico", sizes=[(16, 16), (32, 32), (48, 48)], bitmap_format="bmp")
    rgb.save(f"{o}/pil-rgb-one.ico", sizes=[(32, 32)])
    # PIL writes the AND mask after a BMP entry of 24 bits, none after one
    # of 32.
    rgb.save(f"{o}/pil-bmp24-entries.ico", sizes=[(16, 16), (32, 32)], bitmap_format="bmp")

def tiff(d, o):
    rgb, rgba = load(d, "rgb-64x48"), load(d, "rgba-64x48")
    rgb.save(f"{o}/pil-rgb8.tif")
    rgb.save(f"{o}/pil-rgb8-lzw.tif", compression="tiff_lzw")
    rgb.save(f"{o}/pil-rgb8-deflate.tif", compression="tiff_adobe_deflate")
    rgb.save(f"{o}/pil-rgb8-jpeg.tif", compression="jpeg")
    rgb.save(f"{o}/pil-rgb8-packbits.tif", compression="packbits")
    rgba.save(f"{o}/pil-rgba8-unassociated.tif")
    rgba.convert("LA").save(f"{o}/pil-grey-alpha8.tif")
    rgb.convert("1").save(f"{o}/pil-bilevel-g4.tif", compression="group4")
    rgb.convert("1").save(f"{o}/pil-bilevel.tif")
    rgb.convert("L").save(f"{o}/pil-grey8.tif")
    rgb.convert("CMYK").save(f"{o}/pil-cmyk8.tif")
    rgb.quantize(colors=256).save(f"{o}/pil-palette8.tif")
    # 32-bit signed integers and 32-bit floats, as PIL keeps them.
    rgb.convert("L").convert("I").point(lambda v: v * 1000 - 50000).save(f"{o}/pil-int32-signed.tif")
    rgb.convert("L").convert("F").save(f"{o}/pil-float32.tif")
    rgb.convert("L").point(lambda v: v * 257).convert("I").convert("I;16").save(f"{o}/pil-grey16.tif")
    rgb.convert("YCbCr").save(f"{o}/pil-ycbcr8.tif")
    lab = rgb.convert("LAB")
    lab.info.pop("icc_profile", None)  # dated
    lab.save(f"{o}/pil-cielab8.tif")
    frames = [rgb, rgb.convert("L"), rgba]
    frames[0].save(f"{o}/pil-multipage.tif", save_all=True, append_images=frames[1:])

def raw(d, kind, name, w, h, bands):
    """Raw samples for raw2tiff: a gradient with seeded noise."""
    rnd = random.Random(w * 31 + h * 7 + bands)
    fmt, top = {"byte": ("B", 255), "sbyte": ("b", 127), "short": ("H", 65535), "sshort": ("h", 32767),
                "long": ("I", 4294967295), "slong": ("i", 2147483647), "float": ("f", 1.0), "double": ("d", 1.0)}[kind]
    vals = []
    for y in range(h):
        for x in range(w):
            for b in range(bands):
                t = ((x + b * 11) % w) / max(w - 1, 1) * 0.8 + (y / max(h - 1, 1)) * 0.2
                t = min(1.0, max(0.0, t + rnd.uniform(-0.03, 0.03)))
                low = -top - 1 if fmt in "bhi" else 0
                v = low + t * (top - low) if fmt not in "fd" else t * top
                vals.append(v if fmt in "fd" else int(v))
    open(f"{d}/{name}", "wb").write(struct.pack("<%d%s" % (len(vals), fmt), *vals))

cmd = sys.argv[1]
if cmd == "raw":
    raw(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7]))
elif cmd in ("top_down", "rle4"):
    globals()[cmd](sys.argv[2], sys.argv[3])
elif cmd == "xmp_jpeg":
    xmp_jpeg(sys.argv[2], sys.argv[3], sys.argv[4])
else:
    globals()[cmd](*sys.argv[2:])
PYEOF
pyh() { "$PY" "$work/helper.py" "$@"; }

src=$work/src
mkdir -p "$src"
pyh bases "$src"
S=$src

# ---------------------------------------------------------------- PNG
cd "$out/png"
pyh png "$S" .
# Every colour type and depth as ImageMagick writes them (with its gAMA
# 0.45455, and cHRM), not interlaced and interlaced.
for il in none png; do
    n=${il/png/interlaced}
    n=${n/none/plain}
    for b in 1 2 4 8 16; do
        $IM "$S/rgb-64x48.png" -colorspace Gray -depth $b -define png:bit-depth=$b -define png:color-type=0 \
            -interlace $il "${IMX[@]}" "im-grey$b-$n.png"
    done
    for b in 8 16; do
        # (The bit depth told, or 16-bit samples that 8 bits hold are cut
        # to 8.)
        d=(-depth "$b" -define "png:bit-depth=$b" -interlace "$il" "${IMX[@]}")
        $IM "$S/rgb-64x48.png" "${d[@]}" -define png:color-type=2 "im-rgb$b-$n.png"
        $IM "$S/rgba-64x48.png" "${d[@]}" -define png:color-type=6 "im-rgba$b-$n.png"
        $IM "$S/rgba-64x48.png" -colorspace Gray "${d[@]}" -define png:color-type=4 "im-grey-alpha$b-$n.png"
    done
    $IM "$S/rgb-64x48.png" -colors 200 -interlace $il "${IMX[@]}" "PNG8:im-palette8-$n.png"
    $IM "$S/rgba-64x48.png" -interlace $il "${IMX[@]}" "PNG8:im-palette8-alpha-$n.png"
done
# The palettes from PIL, interlaced by optipng (which keeps their depth).
for b in 1 2 4 8; do
    optipng -quiet -nx -i 1 -out optipng-palette$b-interlaced.png "$S/palette$b.png"
    optipng -quiet -nx -i 1 -out optipng-palette$b-trns-interlaced.png "$S/palette$b-trns.png"
done
# netpbm: grey of maxval 1, 3, 15, 255 and 65535, RGB at 16 bits, alpha
# from a grey map, transparency keys, gAMA and sRGB, interlace.
for m in 1 3 15 255 65535; do
    pamdepth $m "$S/grey-64x48.pgm" >"$work/g$m.pgm" 2>/dev/null
    pnmtopng "$work/g$m.pgm" >netpbm-grey-maxval$m.png 2>/dev/null
done
# (-force: no depth or palette reduction.)
pamdepth 65535 "$S/rgb-64x48.ppm" 2>/dev/null | pnmtopng -force >netpbm-rgb16.png 2>/dev/null
pamdepth 65535 "$S/rgb-64x48.ppm" 2>/dev/null | pnmtopng -force -transparent=rgb:ffff/0000/0000 \
    >netpbm-rgb16-trns-key.png 2>/dev/null
pnmtopng -force -transparent=gray50 "$work/g65535.pgm" >netpbm-grey16-trns-key.png 2>/dev/null
pnmtopng -interlace "$S/rgb-64x48.ppm" >netpbm-rgb8-interlaced.png 2>/dev/null
pnmtopng -alpha="$work/g255.pgm" "$S/rgb-64x48.ppm" >netpbm-rgba8-alpha-map.png 2>/dev/null
pnmtopng -gamma=0.45455 "$S/rgb-64x48.ppm" >netpbm-rgb8-gama.png 2>/dev/null
pnmtopng -srgbintent=perceptual "$S/rgb-64x48.ppm" >netpbm-rgb8-srgb.png 2>/dev/null
pnmtopng -background=rgb:00/80/ff -interlace "$work/g15.pgm" >netpbm-grey4-bkgd-interlaced.png 2>/dev/null
pnmtopng -compression=0 "$S/rgb-64x48.ppm" >netpbm-rgb8-compression0.png 2>/dev/null
# (pngcrush with -noreduce keeps the colour type and depth.)
# gAMA on every colour type, palettes of 4 and 8 bits too: inside libpng's
# uncorrected band (45455), and outside it (100000, 22727, 50000).
g_sources=(im-grey1-plain im-grey2-plain im-grey4-plain im-grey8-plain im-grey16-plain im-rgb8-plain
    im-rgb16-plain im-rgba8-plain im-rgba16-plain im-grey-alpha8-plain im-grey-alpha16-plain pil-palette1
    pil-palette2 pil-palette4 pil-palette8 pil-palette4-trns-table pil-palette8-trns-table pil-grey8-trns-key
    pil-rgb8-trns-key optipng-palette8-interlaced)
for s in "${g_sources[@]}"; do
    for g in 100000 45455 22727 50000; do
        pngcrush -q -noreduce -replace_gamma $g "$s.png" "gama$g-${s#*-}.png"
    done
    # No gAMA at all (PIL writes none; ImageMagick's removed).
    [[ $s == im-* ]] && pngcrush -q -noreduce -rem gAMA -rem cHRM "$s.png" "no-gama-${s#*-}.png"
done
# tRNS keys on grey of fewer than 8 bits (and of 16), with a gAMA outside
# the band too.
for b in 1 2 4 16; do
    pngcrush -q -noreduce -trns 0 0 0 0 1 im-grey$b-plain.png trns-key1-grey$b.png
    pngcrush -q -noreduce -trns 0 0 0 0 1 -replace_gamma 100000 im-grey$b-plain.png trns-key1-gama100000-grey$b.png
done
# The band's edges, on a palette and on RGB.
for g in 43199 43200 47700 47701; do
    for s in pil-palette8 pil-palette4 im-rgb8-plain; do
        pngcrush -q -noreduce -replace_gamma $g "$s.png" "gama$g-${s#*-}.png"
    done
done
# sRGB alone and with its gAMA (libpng writes no other gAMA beside it),
# by pnmtopng (pngcrush's -srgb writes none): on a palette (pnmtopng makes
# one of the 256 colours), RGB, RGBA and grey.
pngtopam pil-palette8.png >"$work/p8.ppm"
pngtopam -alpha im-rgba8-plain.png >"$work/a8.pgm"
for intent in perceptual absolutecolorimetric; do
    pnmtopng -srgbintent=$intent "$work/p8.ppm" >srgb-$intent-palette8.png 2>/dev/null
    pnmtopng -srgbintent=$intent "$S/rgb-64x48.ppm" >srgb-$intent-rgb8.png 2>/dev/null
    pnmtopng -srgbintent=$intent -alpha="$work/a8.pgm" "$S/rgb-64x48.ppm" >srgb-$intent-rgba8.png 2>/dev/null
    pnmtopng -srgbintent=$intent "$S/grey-64x48.pgm" >srgb-$intent-grey8.png 2>/dev/null
done
pnmtopng -srgbintent=perceptual -gamma=0.45455 "$work/p8.ppm" >srgb-gama45455-palette8.png 2>/dev/null
pnmtopng -srgbintent=perceptual -gamma=0.45455 "$S/rgb-64x48.ppm" >srgb-gama45455-rgb8.png 2>/dev/null
# iCCP with and without gAMA; an RGB profile (the one made here) only where
# the colour is RGB.
for s in pil-palette8 im-rgb8-plain im-rgba8-plain; do
    pngcrush -q -noreduce -rem gAMA -rem cHRM -iccp "$(stat -c %s "$S/srgb.icc")" "sRGB built-in" "$S/srgb.icc" \
        "$s.png" "iccp-${s#*-}.png"
    pngcrush -q -noreduce -replace_gamma 22727 -iccp "$(stat -c %s "$S/srgb.icc")" "sRGB built-in" "$S/srgb.icc" \
        "$s.png" "iccp-gama22727-${s#*-}.png"
done
# Text before and after the pixels, and IDAT split in many chunks.
for s in im-rgb8-plain pil-palette8 im-grey-alpha16-plain im-rgba8-interlaced; do
    pngcrush -q -noreduce -text b "Title" "before" -ztxt a "Comment" "after the pixels" -itxt a "Author" \
        "" "" "after" "$s.png" "text-after-idat-${s#*-}.png"
    pngcrush -q -noreduce -max 64 "$s.png" "idat64-${s#*-}.png"
    pngcrush -q -noreduce -max 1000 -text a "Note" "after" "$s.png" "idat1000-text-after-${s#*-}.png"
done
# Odd sizes from ImageMagick, interlaced too; and the larger ones.
for z in 1x1 3x5 17x9 333x17 150x1; do
    $IM "$S/rgb-$z.png" "${IMX[@]}" im-rgb8-$z.png
    $IM "$S/rgba-$z.png" -interlace png "${IMX[@]}" im-rgba8-$z-interlaced.png
    $IM "$S/rgb-$z.png" -colorspace Gray -depth 1 -define png:bit-depth=1 -define png:color-type=0 -interlace png \
        "${IMX[@]}" im-grey1-$z-interlaced.png
done
$IM "$S/rgb-2000x1500.png" -interlace png "${IMX[@]}" im-rgb8-2000x1500-interlaced.png
$IM "$S/rgb-200x150.png" -depth 16 -define png:bit-depth=16 "${IMX[@]}" im-rgb16-200x150.png
# Made smaller by optipng (its depth and colour-type reductions).
for s in im-rgb8-plain im-rgba16-plain netpbm-grey-maxval255; do
    optipng -quiet -o2 -out "optipng-${s#*-}.png" "$s.png"
done
# Truncated copies.
for s in im-rgb8-plain pil-palette8; do
    size=$(stat -c %s "$s.png")
    head -c $((size / 2)) "$s.png" >"cut-half-${s#*-}.png"
    head -c $((size - 12)) "$s.png" >"cut-no-iend-${s#*-}.png"
done

# ---------------------------------------------------------------- JPEG
cd "$out/jpeg"
pyh jpeg "$S" .
P=$S/rgb-64x48.ppm
cjpeg -quality 75 "$P" >cjpeg-420.jpg
cjpeg -sample 1x1 "$P" >cjpeg-444.jpg
cjpeg -sample 2x1 "$P" >cjpeg-422.jpg
cjpeg -sample 1x2 "$P" >cjpeg-440.jpg
cjpeg -sample 4x1 "$P" >cjpeg-411.jpg
cjpeg -grayscale "$P" >cjpeg-grey.jpg
cjpeg "$S/grey-64x48.pgm" >cjpeg-grey-from-pgm.jpg
cjpeg -rgb "$P" >cjpeg-rgb-no-transform.jpg
cjpeg -progressive "$P" >cjpeg-progressive.jpg
cjpeg -progressive -grayscale "$P" >cjpeg-progressive-grey.jpg
cjpeg -arithmetic "$P" >cjpeg-arithmetic.jpg
cjpeg -arithmetic -progressive "$P" >cjpeg-arithmetic-progressive.jpg
cjpeg -restart 1 "$P" >cjpeg-restart-1-row.jpg
cjpeg -restart 3B "$P" >cjpeg-restart-3-blocks.jpg
cjpeg -restart 1 -progressive "$P" >cjpeg-restart-progressive.jpg
cjpeg -optimize -quality 100 "$P" >cjpeg-q100-optimized.jpg
cjpeg -quality 5 "$P" >cjpeg-q5.jpg
cjpeg -dct float -smooth 30 "$P" >cjpeg-float-smooth.jpg
cjpeg -baseline -quality 10 "$P" >cjpeg-baseline-q10.jpg
for z in 1x1 3x5 17x9 333x17 150x1 200x150 2000x1500; do
    cjpeg "$S/rgb-$z.ppm" >cjpeg-$z.jpg
done
cjpeg -progressive "$S/rgb-333x17.ppm" >cjpeg-333x17-progressive.jpg
cjpeg -sample 2x2 -restart 2 "$S/rgb-17x9.ppm" >cjpeg-17x9-restart.jpg
jpegtran -progressive cjpeg-420.jpg >jpegtran-progressive.jpg
jpegtran -arithmetic cjpeg-420.jpg >jpegtran-arithmetic.jpg
jpegtran -restart 2 cjpeg-444.jpg >jpegtran-restart.jpg
jpegtran -grayscale cjpeg-420.jpg >jpegtran-grey.jpg
jpegtran -rotate 90 -copy all pil-exif-icc.jpg >jpegtran-rotated-copy-all.jpg
jpegtran -rotate 90 -trim cjpeg-17x9.jpg >jpegtran-rotated-trim-odd.jpg
jpegtran -crop 33x21+5+7 cjpeg-420.jpg >jpegtran-cropped.jpg
jpegtran -optimize -copy none pil-exif-icc.jpg >jpegtran-optimized-copy-none.jpg
# ImageMagick: CMYK (written as YCCK), grey, progressive, sampling, profiles.
$IM "$S/rgb-64x48.png" -colorspace CMYK "${IMX[@]}" im-ycck.jpg
$IM "$S/rgb-200x150.png" -colorspace CMYK -quality 92 "${IMX[@]}" im-ycck-200x150.jpg
$IM "$S/rgb-17x9.png" -colorspace CMYK "${IMX[@]}" im-ycck-17x9.jpg
$IM "$S/rgb-64x48.png" -colorspace CMYK -interlace JPEG "${IMX[@]}" im-ycck-progressive.jpg
$IM "$S/rgb-64x48.png" -colorspace Gray "${IMX[@]}" im-grey.jpg
$IM "$S/rgb-64x48.png" -interlace JPEG "${IMX[@]}" im-progressive.jpg
$IM "$S/rgb-64x48.png" -sampling-factor 4:2:2 "${IMX[@]}" im-422.jpg
$IM "$S/rgb-64x48.png" -sampling-factor 4:4:4 -quality 98 "${IMX[@]}" im-444-q98.jpg
$IM "$S/rgb-64x48.png" -profile "$S/srgb.icc" "${IMX[@]}" im-icc.jpg
$IM "$S/rgb-64x48.png" -comment "a comment segment" "${IMX[@]}" im-comment.jpg
$IM "$S/rgba-64x48.png" "${IMX[@]}" im-from-rgba.jpg
$IM "$S/rgb-2000x1500.png" -quality 85 "${IMX[@]}" im-2000x1500.jpg
pyh xmp_jpeg cjpeg-420.jpg hand-xmp.jpg "$S/xmp.xml"
pyh xmp_jpeg pil-exif-icc.jpg hand-exif-icc-xmp.jpg "$S/xmp.xml"
# Truncated copies: half, most, only the headers, the end marker lost.
for s in cjpeg-420 cjpeg-progressive cjpeg-arithmetic im-ycck pil-cmyk-adobe cjpeg-restart-1-row; do
    size=$(stat -c %s "$s.jpg")
    head -c $((size / 2)) "$s.jpg" >"cut-half-$s.jpg"
    head -c $((size * 9 / 10)) "$s.jpg" >"cut-90pc-$s.jpg"
    head -c $((size - 2)) "$s.jpg" >"cut-no-eoi-$s.jpg"
done
head -c 400 cjpeg-2000x1500.jpg >cut-headers-only-2000x1500.jpg
size=$(stat -c %s im-2000x1500.jpg)
head -c $((size / 3)) im-2000x1500.jpg >cut-third-im-2000x1500.jpg

# ---------------------------------------------------------------- GIF
cd "$out/gif"
pyh gif "$S" .
$IM "$S/rgb-64x48.png" "${IMX[@]}" im-256.gif
$IM "$S/rgb-64x48.png" -colors 2 "${IMX[@]}" im-2colours.gif
$IM "$S/rgb-64x48.png" -colors 16 +dither "${IMX[@]}" im-16colours.gif
$IM "$S/rgb-64x48.png" -interlace GIF "${IMX[@]}" im-interlaced.gif
$IM "$S/rgba-64x48.png" "${IMX[@]}" im-transparent.gif
$IM "$S/rgb-64x48.png" -comment "a comment" "${IMX[@]}" im-comment.gif
$IM "$S/rgb-200x150.png" "${IMX[@]}" im-200x150.gif
$IM "$S/rgb-2000x1500.png" -colors 256 "${IMX[@]}" im-2000x1500.gif
$IM -delay 10 -loop 0 "$S/rgb-64x48.png" "$S/rgba-64x48.png" \( "$S/rgb-64x48.png" -flip \) "${IMX[@]}" im-animated.gif
$IM -delay 10 -loop 0 -dispose Background "$S/rgba-64x48.png" \( "$S/rgba-64x48.png" -flop \) "${IMX[@]}" \
    im-animated-transparent.gif
# Frames placed on a larger canvas, the first one too.
$IM -delay 10 -page 100x80+10+12 "$S/rgb-64x48.png" -page 100x80+30+5 "$S/rgb-17x9.png" "${IMX[@]}" \
    im-animated-pages.gif
for z in 1x1 3x5 17x9 333x17 150x1; do
    $IM "$S/rgb-$z.png" "${IMX[@]}" im-$z.gif
done
gifsicle -i im-256.gif >gifsicle-interlaced.gif
gifsicle --transparent 0 im-16colours.gif >gifsicle-transparent.gif
gifsicle -c "one comment" -c "another" im-16colours.gif >gifsicle-comments.gif
gifsicle -O2 im-animated.gif >gifsicle-optimized-animation.gif
gifsicle --crop 5,5+40x30 im-256.gif >gifsicle-cropped.gif
# Frames of their own palettes (local colour tables after the first).
gifsicle im-2colours.gif im-16colours.gif im-256.gif >gifsicle-local-palettes.gif
gifsicle -i im-2colours.gif im-256.gif >gifsicle-local-palettes-interlaced.gif
gifsicle --logical-screen 100x80 --position 20,10 im-256.gif >gifsicle-first-frame-offset.gif
gifsicle --logical-screen 100x80 --position 20,10 im-256.gif --position 0,0 im-16colours.gif \
    >gifsicle-animated-first-offset.gif
gifsicle --no-extensions --colors 4 im-256.gif >gifsicle-4colours.gif
gifsicle --resize 333x17 im-256.gif >gifsicle-resized-333x17.gif
for s in im-256 im-animated gifsicle-interlaced; do
    size=$(stat -c %s "$s.gif")
    head -c $((size / 2)) "$s.gif" >"cut-half-$s.gif"
    head -c $((size - 1)) "$s.gif" >"cut-no-trailer-$s.gif"
done

# ---------------------------------------------------------------- BMP
cd "$out/bmp"
pyh bmp "$S" .
R=$S/rgb-64x48.png
A=$S/rgba-64x48.png
# (ImageMagick takes the PNG's compression for RLE unless told none; it
# writes the V4 header for 1 bit, V5 for the others.)
for h in bmp3 bmp bmp2; do
    $IM "$R" -monochrome -compress None "$h:im-$h-1bit.bmp"
    $IM "$R" -colors 16 -compress None "$h:im-$h-4bit.bmp"
    $IM "$R" -colors 200 -type Palette -compress None "$h:im-$h-8bit.bmp"
    $IM "$R" -compress None "$h:im-$h-24bit.bmp"
    [ $h = bmp2 ] || $IM "$R" -colors 200 -type Palette -compress RLE "$h:im-$h-rle8.bmp"
done
$IM "$A" -define bmp3:alpha=true bmp3:im-bmp3-32bit-alpha.bmp
$IM "$A" bmp:im-bmp-32bit-alpha.bmp
for t in RGB565 RGB555; do
    $IM "$R" -define bmp:subtype=$t bmp:im-bmp-bitfields-$t.bmp
done
for t in ARGB4444 ARGB1555 ARGB8888 XRGB8888; do
    $IM "$A" -define bmp:subtype=$t bmp:im-bmp-bitfields-$t.bmp
done
for z in 1x1 3x5 17x9 333x17 150x1; do
    $IM "$S/rgb-$z.png" -compress None "bmp3:im-bmp3-24bit-$z.bmp"
    $IM "$S/rgb-$z.png" -colors 16 -compress None "bmp3:im-bmp3-4bit-$z.bmp"
    $IM "$S/rgb-$z.png" -monochrome -compress None "bmp:im-bmp-1bit-$z.bmp"
done
$IM "$S/rgb-2000x1500.png" -compress None bmp3:im-bmp3-24bit-2000x1500.bmp
$IM "$S/rgb-200x150.png" -colors 200 -type Palette -compress RLE bmp3:im-bmp3-rle8-200x150.bmp
# netpbm: Windows and OS/2 headers at 1, 4, 8 and 24 bits.
for b in 1 4 8 24; do
    if [ $b = 1 ]; then
        ppmtopgm "$S/rgb-64x48.ppm" | pgmtopbm -threshold >"$work/mono.pbm" 2>/dev/null
        in=$work/mono.pbm
    elif [ $b = 24 ]; then
        in=$S/rgb-64x48.ppm
    else
        pnmquant $((1 << b)) "$S/rgb-64x48.ppm" >"$work/q$b.ppm" 2>/dev/null
        in=$work/q$b.ppm
    fi
    ppmtobmp -windows -bpp=$b "$in" >netpbm-windows-${b}bit.bmp 2>/dev/null
    ppmtobmp -os2 -bpp=$b "$in" >netpbm-os2-${b}bit.bmp 2>/dev/null
done
# What no tool here writes: rows top-down, and RLE4.
pyh top_down im-bmp3-24bit.bmp hand-top-down-24bit.bmp
pyh top_down im-bmp3-8bit.bmp hand-top-down-8bit.bmp
pyh top_down im-bmp3-32bit-alpha.bmp hand-top-down-32bit-alpha.bmp
pyh rle4 im-bmp3-4bit.bmp hand-rle4.bmp
pyh rle4 im-bmp3-4bit-333x17.bmp hand-rle4-333x17.bmp
for s in im-bmp3-24bit im-bmp3-rle8; do
    size=$(stat -c %s "$s.bmp")
    head -c $((size / 2)) "$s.bmp" >"cut-half-$s.bmp"
done

# ---------------------------------------------------------------- ICO
cd "$out/ico"
pyh ico "$S" .
for z in 16 24 32 48 64; do
    $IM "$A" -resize ${z}x${z}! "${IMX[@]}" "$work/a$z.png"
    $IM "$R" -resize ${z}x${z}! "${IMX[@]}" "$work/r$z.png"
done
$IM "$A" -resize 256x256! "${IMX[@]}" "$work/a256.png"
$IM "$work/a16.png" "$work/a32.png" "$work/a48.png" im-32bit-multi.ico
$IM "$work/a16.png" "$work/a32.png" "$work/a256.png" im-with-png-256.ico
$IM "$work/a256.png" im-png-256-only.ico
$IM "$work/r32.png" -colors 2 im-1bit.ico
$IM "$work/r32.png" -colors 16 im-4bit.ico
$IM "$work/r32.png" -colors 200 im-8bit.ico
$IM "$work/r32.png" -alpha off im-24bit.ico
$IM "$work/r16.png" \( "$work/r32.png" -colors 16 \) \( "$work/a48.png" \) im-mixed-depths.ico
$IM "$R" -define icon:auto-resize=64,48,32,16 im-auto-resize.ico
$IM "$S/rgb-17x9.png" im-17x9.ico

# ---------------------------------------------------------------- WebP
cd "$out/webp"
cwebp -quiet -q 75 "$R" -o cwebp-lossy.webp
cwebp -quiet -q 10 -m 6 "$R" -o cwebp-lossy-q10.webp
cwebp -quiet -preset photo -sharp_yuv "$R" -o cwebp-lossy-sharp.webp
cwebp -quiet -lossless "$R" -o cwebp-lossless.webp
cwebp -quiet -lossless "$A" -o cwebp-lossless-alpha.webp
cwebp -quiet -lossless -exact "$A" -o cwebp-lossless-alpha-exact.webp
cwebp -quiet -near_lossless 60 "$R" -o cwebp-near-lossless.webp
cwebp -quiet -q 80 "$A" -o cwebp-lossy-alpha.webp
cwebp -quiet -q 80 -alpha_q 20 -alpha_filter best "$A" -o cwebp-lossy-alpha-q20.webp
cwebp -quiet -q 80 -alpha_method 0 "$A" -o cwebp-lossy-alpha-uncompressed.webp
cwebp -quiet -q 80 -exact "$A" -o cwebp-lossy-alpha-exact.webp
cwebp -quiet -metadata all "$out/jpeg/pil-exif-icc.jpg" -o cwebp-metadata-from-jpeg.webp
for z in 1x1 3x5 17x9 333x17 150x1 200x150 2000x1500; do
    cwebp -quiet "$S/rgb-$z.png" -o cwebp-lossy-$z.webp
done
cwebp -quiet -lossless "$S/rgba-333x17.png" -o cwebp-lossless-333x17.webp
cwebp -quiet -lossless -z 9 "$S/rgba-200x150.png" -o cwebp-lossless-200x150.webp
webpmux -set icc "$S/srgb.icc" cwebp-lossy.webp -o webpmux-lossy-icc.webp
webpmux -set exif "$S/exif.bin" cwebp-lossless.webp -o webpmux-lossless-exif.webp
webpmux -set xmp "$S/xmp.xml" cwebp-lossy-alpha.webp -o webpmux-lossy-alpha-xmp.webp
webpmux -set icc "$S/srgb.icc" webpmux-lossless-exif.webp -o "$work/t.webp"
webpmux -set xmp "$S/xmp.xml" "$work/t.webp" -o webpmux-lossless-icc-exif-xmp.webp
img2webp -loop 0 -d 100 -lossless "$R" "$A" "$out/png/pil-rgb8.png" -o img2webp-lossless.webp 2>/dev/null
img2webp -loop 0 -d 100 -lossy -q 60 "$R" -lossless "$A" -o img2webp-mixed.webp 2>/dev/null
img2webp -min_size -lossy "$R" "$R" "$A" -o img2webp-min-size.webp 2>/dev/null
gif2webp -quiet "$out/gif/im-animated.gif" -o gif2webp-animated.webp
gif2webp -quiet -lossy "$out/gif/gifsicle-optimized-animation.gif" -o gif2webp-optimized-lossy.webp
gif2webp -quiet -mixed "$out/gif/im-animated-transparent.gif" -o gif2webp-transparent-mixed.webp
gif2webp -quiet "$out/gif/im-256.gif" -o gif2webp-one-frame.webp
gif2webp -quiet "$out/gif/gifsicle-animated-first-offset.gif" -o gif2webp-first-frame-offset.webp
# Frames placed on the canvas by webpmux, the first one offset.
webpmux -frame cwebp-lossy.webp +100+20+10 -frame cwebp-lossless-alpha.webp +100+0+0 -loop 0 \
    -o webpmux-frames-first-offset.webp
webpmux -frame cwebp-lossless.webp +100 -frame cwebp-lossy-17x9.webp +100+30+12 -bgcolor 255,255,0,0 \
    -o webpmux-frames-second-offset.webp
for s in cwebp-lossy cwebp-lossless img2webp-lossless; do
    size=$(stat -c %s "$s.webp")
    head -c $((size / 2)) "$s.webp" >"cut-half-$s.webp"
done

# ---------------------------------------------------------------- TIFF
cd "$out/tiff"
pyh tiff "$S" .
T=-define
# ImageMagick's kinds from the sources.
$IM "$R" -monochrome -depth 1 -compress None im-bilevel.tif
$IM "$R" -monochrome -depth 1 -compress Group4 im-bilevel-g4.tif
$IM "$R" -monochrome -depth 1 -compress Fax im-bilevel-g3.tif
$IM "$R" -monochrome -depth 1 -compress LZW im-bilevel-lzw.tif
$IM "$R" -monochrome -depth 1 -compress RLE im-bilevel-packbits.tif
for b in 2 4 8 16 32; do
    $IM "$R" -colorspace Gray -depth $b -compress None im-grey$b.tif
done
$IM "$R" -colorspace Gray $T quantum:format=floating-point -depth 32 im-grey-float32.tif
$IM "$R" -colorspace Gray $T quantum:format=floating-point -depth 64 im-grey-float64.tif
$IM "$R" -colorspace Gray $T quantum:format=floating-point -depth 16 im-grey-float16.tif
$IM "$R" -colors 16 -type Palette -depth 4 im-palette4.tif
$IM "$R" -colors 200 -type Palette im-palette8.tif
$IM "$R" -depth 8 -compress None im-rgb8.tif
$IM "$R" -depth 16 -compress None im-rgb16.tif
$IM "$R" $T quantum:format=floating-point -depth 32 im-rgb-float32.tif
$IM "$R" $T quantum:format=floating-point -depth 16 im-rgb-float16.tif
$IM "$A" -depth 8 im-rgba8-unassociated.tif
$IM "$A" -depth 16 im-rgba16-unassociated.tif
$IM "$A" -depth 8 $T tiff:alpha=associated im-rgba8-associated.tif
$IM "$A" -depth 16 $T tiff:alpha=associated im-rgba16-associated.tif
$IM "$A" -colorspace Gray -depth 8 im-grey-alpha8.tif
$IM "$A" -colorspace Gray -depth 16 im-grey-alpha16.tif
$IM "$R" -colorspace CMYK -depth 8 im-cmyk8.tif
$IM "$R" -colorspace CMYK -depth 16 im-cmyk16.tif
$IM "$A" -colorspace CMYK -depth 8 im-cmyk8-alpha.tif
$IM "$A" -colorspace CMYK -depth 16 im-cmyk16-alpha.tif
$IM "$R" -colorspace Lab -depth 8 im-cielab8.tif
$IM "$R" -colorspace Lab -depth 16 im-cielab16.tif
$IM "$R" -compress JPEG im-jpeg.tif
$IM "$R" -colorspace Gray -compress JPEG im-grey-jpeg.tif
$IM "$R" -compress Zip im-deflate.tif
$IM "$R" -compress LZW $T tiff:predictor=2 im-lzw-predictor2.tif
$IM "$R" -compress LZMA im-lzma.tif 2>/dev/null || true
$IM "$R" -compress Zstd im-zstd.tif 2>/dev/null || true
$IM "$R" -compress WebP im-webp.tif 2>/dev/null || true
$IM "$R" $T tiff:tile-geometry=16x16 im-tiled.tif
$IM "$R" -interlace Plane im-planes.tif
$IM "$R" $T tiff:endian=msb im-big-endian.tif
$IM "$R" $T tiff:rows-per-strip=1 im-strip-per-row.tif
$IM "$R" "$S/rgb-17x9.png" "$A" im-multipage.tif
$IM "$S/rgb-2000x1500.png" -compress LZW im-rgb8-2000x1500-lzw.tif
$IM "$S/rgb-2000x1500.png" -compress JPEG im-rgb8-2000x1500-jpeg.tif
for z in 1x1 3x5 17x9 333x17 150x1; do
    $IM "$S/rgb-$z.png" -compress LZW im-rgb8-$z.tif
    $IM "$S/rgb-$z.png" -monochrome -compress Group4 im-bilevel-g4-$z.tif
done
# libtiff's own: ppm2tiff, raw2tiff (integers signed and not, floats,
# CIELab, miniswhite), tiffmedian (palette), tiff2bw, then tiffcp's
# compressions, predictors, tiles, planes, byte order and BigTIFF.
ppm2tiff "$S/rgb-64x48.ppm" ppm2tiff-rgb8.tif
ppm2tiff -c lzw "$S/rgb-200x150.ppm" ppm2tiff-rgb8-lzw-200x150.tif
ppm2tiff -c jpeg "$S/rgb-64x48.ppm" ppm2tiff-jpeg.tif
ppm2tiff "$S/grey-64x48.pgm" ppm2tiff-grey8.tif
# (From standard input: pnmtotiff names the file it read in the TIFF.)
pgmtopbm -threshold "$S/grey-64x48.pgm" 2>/dev/null | pnmtotiff -g4 >netpbm-bilevel-g4.tif 2>/dev/null
pnmtotiff -lzw -predictor=2 <"$S/rgb-64x48.ppm" >netpbm-rgb8-lzw-predictor2.tif 2>/dev/null
pamdepth 65535 "$S/rgb-64x48.ppm" 2>/dev/null | pnmtotiff >netpbm-rgb16.tif 2>/dev/null
pnmtotiff -miniswhite <"$S/grey-64x48.pgm" >netpbm-grey8-miniswhite.tif 2>/dev/null
tiffmedian -c lzw ppm2tiff-rgb8.tif tiffmedian-palette8.tif
tiffmedian -C 16 ppm2tiff-rgb8.tif tiffmedian-palette8-16colours.tif
tiff2bw ppm2tiff-rgb8.tif tiff2bw-grey8.tif
for k in byte sbyte short sshort long slong float double; do
    pyh raw "$work" $k g-$k.raw 64 48 1
    raw2tiff -w 64 -l 48 -d $k "$work/g-$k.raw" "raw2tiff-grey-$k.tif" 2>/dev/null || true
    pyh raw "$work" $k rgb-$k.raw 64 48 3
    raw2tiff -w 64 -l 48 -b 3 -p rgb -d $k "$work/rgb-$k.raw" "raw2tiff-rgb-$k.tif" 2>/dev/null || true
done
pyh raw "$work" byte g8.raw 64 48 1
pyh raw "$work" byte rgba8.raw 64 48 4
pyh raw "$work" byte cmyk8.raw 64 48 4
pyh raw "$work" short cmyk16.raw 64 48 4
pyh raw "$work" byte cmyka8.raw 64 48 5
pyh raw "$work" byte lab8.raw 64 48 3
pyh raw "$work" byte g8x333.raw 333 17 1
raw2tiff -w 64 -l 48 -p miniswhite "$work/g8.raw" raw2tiff-grey8-miniswhite.tif
pyh raw "$work" short g16.raw 64 48 1
raw2tiff -w 64 -l 48 -p miniswhite -d short "$work/g16.raw" raw2tiff-grey16-miniswhite.tif
raw2tiff -w 64 -l 48 -b 4 -p rgb "$work/rgba8.raw" raw2tiff-rgb-4-samples.tif
raw2tiff -w 64 -l 48 -b 4 -p cmyk "$work/cmyk8.raw" raw2tiff-cmyk8.tif
raw2tiff -w 64 -l 48 -b 4 -p cmyk -d short "$work/cmyk16.raw" raw2tiff-cmyk16.tif
raw2tiff -w 64 -l 48 -b 5 -p cmyk "$work/cmyka8.raw" raw2tiff-cmyk8-5-samples.tif
raw2tiff -w 64 -l 48 -b 3 -p cielab "$work/lab8.raw" raw2tiff-cielab8.tif
raw2tiff -w 64 -l 48 -b 3 -p icclab "$work/lab8.raw" raw2tiff-icclab8.tif
raw2tiff -w 64 -l 48 -b 3 -p itulab "$work/lab8.raw" raw2tiff-itulab8.tif
raw2tiff -w 64 -l 48 -b 3 -i band -p rgb "$work/lab8.raw" raw2tiff-rgb8-band.tif
raw2tiff -w 333 -l 17 -c packbits "$work/g8x333.raw" raw2tiff-grey8-333x17-packbits.tif
# tiffcp over the kinds: compressions and predictors.
base=(im-rgb8 im-rgb16 im-grey8 im-grey16 im-rgba8-unassociated im-rgba8-associated im-cmyk8 im-palette8
    im-grey-alpha8 im-rgb-float32 im-grey-float32 im-bilevel raw2tiff-grey-sshort)
for s in "${base[@]}"; do
    tiffcp -c lzw "$s.tif" "tiffcp-lzw-${s#*-}.tif"
    tiffcp -c zip "$s.tif" "tiffcp-deflate-${s#*-}.tif"
    case $s in
        *float*) tiffcp -c lzw:3 "$s.tif" "tiffcp-lzw-predictor3-${s#*-}.tif"
                 tiffcp -c zip:3 "$s.tif" "tiffcp-deflate-predictor3-${s#*-}.tif"
                 tiffcp -c zstd:3 "$s.tif" "tiffcp-zstd-predictor3-${s#*-}.tif"
                 tiffcp -c lzma:3 "$s.tif" "tiffcp-lzma-predictor3-${s#*-}.tif"
                 tiffcp -c lzw:2 "$s.tif" "tiffcp-lzw-predictor2-${s#*-}.tif" 2>/dev/null || true ;;
        *bilevel*) ;;
        *) tiffcp -c lzw:2 "$s.tif" "tiffcp-lzw-predictor2-${s#*-}.tif"
           tiffcp -c zip:2 "$s.tif" "tiffcp-deflate-predictor2-${s#*-}.tif"
           tiffcp -c zstd:2 "$s.tif" "tiffcp-zstd-predictor2-${s#*-}.tif"
           tiffcp -c lzma:2 "$s.tif" "tiffcp-lzma-predictor2-${s#*-}.tif" ;;
    esac
    tiffcp -c zstd "$s.tif" "tiffcp-zstd-${s#*-}.tif"
    tiffcp -c lzma "$s.tif" "tiffcp-lzma-${s#*-}.tif"
    tiffcp -c packbits "$s.tif" "tiffcp-packbits-${s#*-}.tif"
done
tiffcp -c lzw im-palette4.tif tiffcp-lzw-palette4.tif
tiffcp -t -w 16 -l 16 -c zip im-palette4.tif tiffcp-tiled16-deflate-palette4.tif
for s in im-rgb8 im-rgba8-unassociated; do
    tiffcp -c webp "$s.tif" "tiffcp-webp-${s#*-}.tif"
    tiffcp -c webp:p100 -t "$s.tif" "tiffcp-webp-tiled-${s#*-}.tif"
done
for c in g3 g3:2d g3:2d:fill g4 packbits lzw none; do
    tiffcp -c $c im-bilevel.tif "tiffcp-bilevel-${c//:/-}.tif"
done
tiffcp -f lsb2msb -c g4 im-bilevel.tif tiffcp-bilevel-g4-lsb2msb.tif
# ImageMagick's G4 runs from white: uncompressed, it stays so.
tiffcp -c none im-bilevel-g4.tif tiffcp-bilevel-miniswhite.tif
tiffcp -c packbits -r 5 im-bilevel-g4.tif tiffcp-bilevel-miniswhite-packbits.tif
# JPEG in TIFF: YCbCr (tiffcp's default), RGB (:r), grey, tiled, stripped.
tiffcp -c jpeg -r 32 im-rgb8.tif tiffcp-jpeg-ycbcr.tif
tiffcp -c jpeg:r -r 16 im-rgb8.tif tiffcp-jpeg-rgb.tif
tiffcp -c jpeg:50 -r 16 im-rgb8.tif tiffcp-jpeg-ycbcr-q50-strips16.tif
tiffcp -c jpeg -t -w 32 -l 32 im-rgb8.tif tiffcp-jpeg-ycbcr-tiled.tif
tiffcp -c jpeg:r -t -w 16 -l 16 im-rgb8.tif tiffcp-jpeg-rgb-tiled.tif
tiffcp -c jpeg -r 16 im-grey8.tif tiffcp-jpeg-grey.tif
tiffcp -c jpeg -r 16 im-cmyk8.tif tiffcp-jpeg-cmyk.tif
tiffcp -c jpeg -r 16 im-rgb8-333x17.tif tiffcp-jpeg-ycbcr-333x17.tif
tiffcp -c jpeg -r 16 im-rgb8-150x1.tif tiffcp-jpeg-ycbcr-150x1.tif
tiffcp -c jpeg -r 16 -p separate im-rgb8.tif tiffcp-jpeg-separate.tif
tiffcp -c jpeg:r -r 16 im-rgba8-unassociated.tif tiffcp-jpeg-rgb-alpha.tif
# Tiles and strips.
for s in im-rgb8 im-rgb16 im-grey8 im-rgba8-unassociated im-cmyk8 im-palette8 im-bilevel im-rgb8-333x17 im-grey-float32 im-grey4; do
    tiffcp -t -w 16 -l 16 "$s.tif" "tiffcp-tiled16-${s#*-}.tif"
    tiffcp -c lzw:2 -t -w 32 -l 32 "$s.tif" "tiffcp-tiled32-lzw-${s#*-}.tif" 2>/dev/null \
        || tiffcp -c lzw -t -w 32 -l 32 "$s.tif" "tiffcp-tiled32-lzw-${s#*-}.tif"
    tiffcp -r 1 "$s.tif" "tiffcp-strips1-${s#*-}.tif"
    tiffcp -r 7 -c zip "$s.tif" "tiffcp-strips7-deflate-${s#*-}.tif"
done
# Planes.
for s in im-rgb8 im-rgba8-unassociated im-rgba8-associated im-cmyk8 im-cmyk8-alpha im-grey-alpha8; do
    tiffcp -p separate "$s.tif" "tiffcp-separate-${s#*-}.tif"
    tiffcp -p separate -c lzw -t -w 16 -l 16 "$s.tif" "tiffcp-separate-tiled-lzw-${s#*-}.tif"
done
# tiffcp parts only 8-bit samples into planes: ImageMagick the others.
$IM "$R" -depth 16 -interlace Plane -compress None im-planes-rgb16.tif
$IM "$A" -depth 16 -interlace Plane -compress LZW im-planes-rgba16-lzw.tif
$IM "$R" $T quantum:format=floating-point -depth 32 -interlace Plane im-planes-rgb-float32.tif
# Byte order and BigTIFF.
for s in im-rgb8 im-rgb16 im-grey16 im-rgb-float32 im-grey-float64 im-palette8 im-cmyk16 im-rgba16-associated raw2tiff-grey-slong; do
    tiffcp -B "$s.tif" "tiffcp-big-endian-${s#*-}.tif"
    tiffcp -8 "$s.tif" "tiffcp-bigtiff-${s#*-}.tif"
done
tiffcp -B -c lzw:2 im-rgb16.tif tiffcp-big-endian-lzw-predictor2-rgb16.tif
tiffcp -B -c zip:3 im-rgb-float32.tif tiffcp-big-endian-deflate-predictor3-rgb-float32.tif
tiffcp -8 -B -t -c zip im-rgba8-unassociated.tif tiffcp-bigtiff-big-endian-tiled-rgba8.tif
tiffcp -8 -c jpeg -r 16 im-rgb8.tif tiffcp-bigtiff-jpeg.tif
# Several pages, of different kinds.
tiffcp im-rgb8.tif im-grey16.tif im-bilevel-g4.tif tiffcp-multipage.tif
tiffcp im-bilevel-g4.tif im-rgb8.tif tiffcp-multipage-bilevel-first.tif
tiffcp -8 im-rgb8-17x9.tif im-rgba8-unassociated.tif tiffcp-bigtiff-multipage.tif
# Kinds the tools write that few readers take.
tiffcp -c sgilog im-rgb-float32.tif tiffcp-sgilog-rgb.tif 2>/dev/null || true
tiffcp -c lerc im-rgb8.tif tiffcp-lerc-rgb8.tif 2>/dev/null || true
tiffcp -c lerc im-grey-float32.tif tiffcp-lerc-grey-float32.tif 2>/dev/null || true
tiffcp -c jbig im-bilevel.tif tiffcp-jbig-bilevel.tif 2>/dev/null || true
# tiffcrop: a section, a rotation.
tiffcrop -U px -z 5,5,40,30 im-rgb8.tif tiffcrop-section.tif 2>/dev/null || true
tiffcrop -R 90 im-rgb8-333x17.tif tiffcrop-rotated-333x17.tif 2>/dev/null || true
# Larger ones.
tiffcp -c jpeg -t -w 256 -l 256 im-rgb8-2000x1500-lzw.tif tiffcp-jpeg-tiled-2000x1500.tif
tiffcp -c zip:2 -p separate im-rgb8-2000x1500-lzw.tif tiffcp-deflate-separate-2000x1500.tif
# Truncated copies.
for s in im-rgb8 tiffcp-lzw-rgb8 tiffcp-jpeg-ycbcr tiffcp-tiled16-rgb8; do
    size=$(stat -c %s "$s.tif")
    head -c $((size / 2)) "$s.tif" >"cut-half-$s.tif"
done
rm -f ./*.raw

# ---------------------------------------------------------------- fuzz seeds
for d in "$repo"/fuzz/corpus/decode_* "$repo"/fuzz/corpus/picture; do
    mkdir -p "$out/fuzz/$(basename "$d")"
    cp -p "$d"/* "$out/fuzz/$(basename "$d")/"
done

cd "$out"
for d in png jpeg gif bmp ico webp tiff fuzz; do
    printf '%s\t%s\n' "$d" "$(find "$d" -type f | wc -l)"
done
