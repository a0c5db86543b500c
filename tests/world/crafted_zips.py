#!/usr/bin/env python3
"""Writes ZIP archives whose every field is chosen, for the archive tests.

Usage: crafted_zips.py WORLD OUT_DIR [MANY]
  WORLD    a world file; its bytes are the members that are worlds
  OUT_DIR  one NAME.zip per case below is written there
  MANY     with it, also the archives of many members (wrapped.zip,
           zip64many.zip): 70,000 and 65,536 members, a few MB each

Python's zipfile writes only sound archives, so the headers are packed here
with struct; zipfile is used to check that the sound cases are sound.
"""
import bz2
import os
import struct
import sys
import zlib

LOCAL = b"PK\x03\x04"
CENTRAL = b"PK\x01\x02"
END = b"PK\x05\x06"
END64 = b"PK\x06\x06"
LOCATOR64 = b"PK\x06\x07"
DESCRIPTOR = b"PK\x07\x08"

S_IFREG = 0o100000
S_IFLNK = 0o120000
S_IFDIR = 0o040000
S_IFCHR = 0o020000


def sharing(member, count):
    """`count` directory entries on the local header of `member`."""
    copies = []
    for _ in range(count):
        copy = object.__new__(Member)
        copy.__dict__.update(member.__dict__)
        copy.offset_of = (member.name.decode(), 0)
        copies.append(copy)
    return copies


class Member:
    """One member; every field of its headers may be set apart from its data."""

    def __init__(self, name, data, method=8, **options):
        self.name = name.encode("utf-8") if isinstance(name, str) else name
        self.data = data
        self.method = method
        self.mode = options.get("mode", S_IFREG | 0o644)
        self.descriptor = options.get("descriptor", False)
        self.encrypted = options.get("encrypted", False)
        self.zip64 = options.get("zip64", False)
        local_name = options.get("local_name")
        self.local_name = self.name if local_name is None else local_name.encode()
        self.bad_crc = options.get("bad_crc", False)
        # The local header's checksum differs from the directory's.
        self.local_crc_differs = options.get("local_crc_differs", False)
        # (name, delta): no local header of its own; the central entry points
        # `delta` bytes past the local header of the member `name`.
        self.offset_of = options.get("offset_of")
        self.stored = self.packed()

    def packed(self):
        if self.method == 12:
            return bz2.compress(self.data)
        if self.method == 8:
            packer = zlib.compressobj(9, zlib.DEFLATED, -15)
            return packer.compress(self.data) + packer.flush()
        return self.data

    def crc(self):
        crc = zlib.crc32(self.data)
        return crc ^ 0xFFFFFFFF if self.bad_crc else crc

    def flags(self):
        return (0x08 if self.descriptor else 0) | (0x01 if self.encrypted else 0) | 0x800

    def local_header(self):
        crc, packed, size = self.crc(), len(self.stored), len(self.data)
        if self.local_crc_differs:
            crc ^= 0x5A5A5A5A
        extra = b""
        if self.descriptor:
            crc = packed = size = 0
        if self.zip64:
            extra = struct.pack("<HHQQ", 1, 16, len(self.data), len(self.stored))
            packed = size = 0xFFFFFFFF
        head = struct.pack("<4sHHHHHIIIHH", LOCAL, 45 if self.zip64 else 20, self.flags(), self.method, 0, 0x21,
                           crc, packed, size, len(self.local_name), len(extra))
        tail = b""
        if self.descriptor:
            tail = struct.pack("<4sIII", DESCRIPTOR, self.crc(), len(self.stored), len(self.data))
        return head + self.local_name + extra, tail

    def central_entry(self, offset):
        packed, size, at = len(self.stored), len(self.data), offset
        extra = b""
        if self.zip64:
            extra = struct.pack("<HHQQQ", 1, 24, size, packed, offset)
            packed = size = at = 0xFFFFFFFF
        return struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 0x0314, 45 if self.zip64 else 20, self.flags(),
                           self.method, 0, 0x21, self.crc(), packed, size, len(self.name), len(extra), 0, 0, 0,
                           self.mode << 16, at) + self.name + extra


def write_zip(path, members, comment=b"", count=None, zip64_end=False, tail_after=b""):
    """Writes the members, then their central directory and end records.
    `count` replaces the number of entries the end record holds (16 bits)."""
    out = bytearray()
    offsets = []
    for member in members:
        offsets.append(len(out))
        if member.offset_of is None:
            head, tail = member.local_header()
            out += head + member.stored + tail
    directory_at = len(out)
    first_at = {}
    for member, offset in zip(members, offsets):
        first_at.setdefault(member.name, offset)
    for member, offset in zip(members, offsets):
        if member.offset_of:
            name, delta = member.offset_of
            offset = first_at[name.encode()] + delta
        out += member.central_entry(offset)
    directory_bytes = len(out) - directory_at
    entries = len(members)
    if zip64_end:
        end64_at = len(out)
        out += struct.pack("<4sQHHIIQQQQ", END64, 44, 45, 45, 0, 0, entries, entries, directory_bytes, directory_at)
        out += struct.pack("<4sIQI", LOCATOR64, 0, end64_at, 1)
        shown = 0xFFFF
        out += struct.pack("<4sHHHHIIH", END, 0, 0, shown, shown, 0xFFFFFFFF, 0xFFFFFFFF, len(comment))
    else:
        shown = entries & 0xFFFF if count is None else count
        out += struct.pack("<4sHHHHIIH", END, 0, 0, shown, shown, directory_bytes, directory_at, len(comment))
    out += comment + tail_after
    with open(path, "wb") as f:
        f.write(out)
    return bytes(out)


def fake_end_comment():
    """A comment that holds an end record of its own, pointing nowhere."""
    fake = struct.pack("<4sHHHHIIH", END, 0, 0, 1, 1, 46, 0, 0)
    return b"made by hand " + fake


def cases(world):
    # A second world of the same size, told apart by its object's name.
    other = world.replace(b"@piano", b"@organ")
    yield "plain", [Member("ONE.ZZT", world), Member("sub/TWO.ZZT", other), Member("readme.txt", b"no world")], {}
    yield "zip64", [Member("ONE.ZZT", world, zip64=True), Member("TWO.ZZT", other, zip64=True)], {"zip64_end": True}
    yield "count", [Member("A%d.ZZT" % i, world) for i in range(3)], {"count": 1}
    yield "link", [Member("LINK.ZZT", b"/etc/passwd", method=0, mode=S_IFLNK | 0o777), Member("ONE.ZZT", world)], {}
    yield "special", [Member("DIR.ZZT/", b"", method=0, mode=S_IFDIR | 0o755),
                      Member("DEV.ZZT", b"", method=0, mode=S_IFCHR | 0o644), Member("ONE.ZZT", world)], {}
    yield "descriptor", [Member("ONE.ZZT", world, descriptor=True), Member("TWO.ZZT", other, descriptor=True)], {}
    yield "localname", [Member("ONE.ZZT", world, local_name="OTHER.ZZT"), Member("TWO.ZZT", other)], {}
    yield "localcrc", [Member("ONE.ZZT", world, local_crc_differs=True), Member("TWO.ZZT", other)], {}
    yield "names", [Member("/games/ABS.ZZT", world), Member("../UP.ZZT", other), Member("C:\\DOS\\WIN.ZZT", world),
                    Member("back\\slash.zzt", other)], {}
    yield "duplicate", [Member("SAME.ZZT", world), Member("SAME.ZZT", other)], {}
    yield "comment", [Member("ONE.ZZT", world)], {"comment": fake_end_comment()}
    yield "noworld", [Member("readme.txt", b"#play cdefgab is no world\r"), Member("notes/", b"", method=0,
                                                                               mode=S_IFDIR | 0o755)], {}
    yield "failures", [Member("LOCKED.ZZT", world, encrypted=True), Member("ODD.ZZT", world, method=99),
                       Member("CRC.ZZT", world, bad_crc=True), Member("ONE.ZZT", other)], {}
    one = Member("ONE.ZZT", world)
    yield "shared", [one] + sharing(one, 3), {}
    # ZIP64 entries, the offsets in their extras: two more on one local
    # header, one of them under a name of its own.
    one64 = Member("ONE.ZZT", world, zip64=True)
    alias = sharing(one64, 2)
    alias[1].name = b"ALIAS.ZZT"
    yield "zip64shared", [one64] + alias, {"zip64_end": True}
    # A world, then 4 MB of blanks that bzip2 packs into a few dozen bytes:
    # more than deflate could ever give for an archive of this size.
    yield "inflation", [Member("ONE.ZZT", world), Member("BOMB.ZZT", world + b" " * (4 << 20), method=12),
                        Member("TWO.ZZT", other)], {}
    # A stored member whose data holds the whole of another member.
    inner = Member("INSIDE.ZZT", other, method=0)
    head, _ = inner.local_header()
    outer = Member("OUTER.ZZT", world + head + inner.stored, method=0)
    yield "overlap", [outer, Member("INSIDE.ZZT", other, method=0, offset_of=("OUTER.ZZT", 30 + 9 + len(world)))], {}


def write_nested(out_dir, world):
    inner = os.path.join(out_dir, "inner.tmp")
    inner_bytes = write_zip(inner, [Member("INNER.ZZT", world)])
    os.remove(inner)
    write_zip(os.path.join(out_dir, "nested.zip"), [Member("INNER.ZIP", inner_bytes), Member("readme.txt", b"x")])


def write_many(out_dir, world):
    tiny = b"\xff\xff" + world[2:600] if len(world) > 600 else world
    many = [Member("W%05d.ZZT" % i, tiny) for i in range(70000)]
    write_zip(os.path.join(out_dir, "wrapped.zip"), many)
    write_zip(os.path.join(out_dir, "zip64many.zip"), many[:65536], zip64_end=True)


def main():
    with open(sys.argv[1], "rb") as f:
        world = f.read()
    out_dir = sys.argv[2]
    for name, members, options in cases(world):
        write_zip(os.path.join(out_dir, name + ".zip"), members, **options)
    write_nested(out_dir, world)
    if len(sys.argv) > 3:
        write_many(out_dir, world)


if __name__ == "__main__":
    main()
