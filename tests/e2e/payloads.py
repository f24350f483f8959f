"""Installers that carry another payload than the build's, made from the built installer for a
test or a benchmark, and the payloads they carry.

- miscounted(): the built installer with its own payload, whose end record counts fewer entries
  than its central directory holds; same length, so the record's bytes are patched in place.
- with_payload(): the built installer with any payload: the record goes into a section of its
  own, added at the end of the program's file, and the installer's resource entry for it is
  pointed there; everything else stays byte for byte.
- large_payload(): the sample payload's entries and, beside them, a folder of large files: some
  as a packer finds already-compressed data (stored), the others text (deflated)."""
import os
import random
import struct
import zipfile

END_RECORD = b"PK\x05\x06"
RT_RCDATA = 10
RECORD_NAME = "PAYLOAD_REC"


def miscounted(installer, payload_zip, out, fewer=3):
    """Writes to `out` the installer whose payload's end record counts `fewer` entries less."""
    program = open(installer, "rb").read()
    payload = open(payload_zip, "rb").read()
    assert program.count(payload) == 1, "the payload is not carried as one run of bytes"
    end = len(payload) - 22
    assert payload[end:end + 4] == END_RECORD, "the payload ends with a comment"
    count = struct.unpack_from("<H", payload, end + 10)[0]
    changed = bytearray(payload)
    struct.pack_into("<HH", changed, end + 8, count - fewer, count - fewer)
    with open(out, "wb") as f:
        f.write(program.replace(payload, bytes(changed)))


def _align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def _payload_entry(image, sections, resource_rva):
    """The file offset of the resource data entry of RCDATA PAYLOAD_REC."""
    def offset_of(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("RVA %#x lies in no section" % rva)

    root = offset_of(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", image, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", image, directory + 16 + 8 * i)
            if name & 0x80000000:
                at = root + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", image, at)[0]
                name = image[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    def child(directory, wanted):
        for name, target in entries(directory):
            if name == wanted:
                return root + (target & 0x7FFFFFFF)
        raise KeyError(wanted)

    names = child(root, RT_RCDATA)
    languages = child(names, RECORD_NAME)
    _, target = next(entries(languages))
    return root + target


def with_payload(installer, payload_zip, out):
    """Writes to `out` the installer carrying the ZIP archive `payload_zip` as its payload."""
    image = bytearray(open(installer, "rb").read())
    record = struct.pack("<II", 1, os.path.getsize(payload_zip)) + open(payload_zip, "rb").read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0"
    count = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    section_alignment, file_alignment = struct.unpack_from("<II", image, optional + 32)
    headers_size = struct.unpack_from("<I", image, optional + 60)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", image, directories + 8 * 2)[0]
    table = optional + optional_size
    sections = []
    for i in range(count):
        va_size, va, raw_size, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        sections.append((va, max(va_size, raw_size), raw))
    header = table + 40 * count
    assert header + 40 <= headers_size, "no room for one more section header"
    assert not any(image[header:header + 40]), "the room after the section headers is in use"

    entry = _payload_entry(image, sections, resource_rva)
    va = _align(max(v + s for v, s, _ in sections), section_alignment)
    raw = _align(len(image), file_alignment)
    raw_size = _align(len(record), file_alignment)
    image += bytes(raw - len(image)) + record + bytes(raw_size - len(record))
    struct.pack_into("<8sIIIIIIHHI", image, header, b".payload", len(record), va, raw_size, raw, 0, 0, 0, 0,
                     0x40000040)  # initialised data, readable
    struct.pack_into("<H", image, pe + 6, count + 1)
    struct.pack_into("<I", image, optional + 56, _align(va + len(record), section_alignment))  # size of image
    struct.pack_into("<II", image, entry, va, len(record))
    with open(out, "wb") as f:
        f.write(image)


def large_payload(sample_zip, out, megabytes, media_every=2, seed=20240309):
    """Writes to `out` the sample payload's entries and large files of 8 MiB beside them, until the
    archive holds about `megabytes` MB: every `media_every`-th of them random bytes (stored), the
    others text (deflated to about a third)."""
    rng = random.Random(seed)
    words = [bytes(rng.choices(b"abcdefghijklmnopqrstuvwxyz", k=rng.randint(2, 9))) for _ in range(3000)]
    piece = 8 << 20
    with zipfile.ZipFile(sample_zip) as sample, zipfile.ZipFile(out, "w") as z:
        for info in sample.infolist():
            z.writestr(info, sample.read(info), compress_type=info.compress_type)
        i = 0
        while sum(info.compress_size for info in z.infolist()) < megabytes * 1000 * 1000:
            if i % media_every == 0:
                z.writestr("data/media-%02d.bin" % i, rng.randbytes(piece), compress_type=zipfile.ZIP_STORED)
            else:
                # A megabyte of varied text, again and again beyond deflate's reach back.
                block = b" ".join(rng.choices(words, k=(1 << 20) // 6))
                text = (block * (piece // len(block) + 1))[:piece]
                z.writestr("data/text-%02d.txt" % i, text, compress_type=zipfile.ZIP_DEFLATED, compresslevel=1)
            i += 1
