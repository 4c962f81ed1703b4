#!/usr/bin/env python3
"""The work of `velmorant-cli info --json` and `velmorant-cli verify`, written
plainly in Python with zlib and struct, for a folder of files (or files).

For each file it finds the GUI block or the script, reads the header, checks
the CRC-32/MPEG-2 and the size field, inflates the payload, reads the palette
(and its display colours), every graphic (run-length decoded, SHA-256 of the
pixels) and the table, and the block budget (the script assembled again and
deflated as compile would); for the checks it parses the assembled script
once more. It prints one JSON line and the checks per file. The display colours
are computed in double precision: close to, not always equal to, the tool's.

    velmorant_check.py [--info | --verify] FOLDER_OR_FILE...

--info does only the work of `info --json` (no round trip, no checks
printed), --verify only that of `verify` (no hashes, no palette statistics,
no budget, no JSON printed); without either it does both.
"""
import hashlib
import json
import os
import struct
import sys
import zlib

SIGNATURE = b"\x0e\xf1\x01\x00"
SLOT = 65536
TMS, XFG, TLP, YTS, DNE = b"\x01TMS", b"\x01XFG", b"\x01TLP", b"\x01YTS", b"\x01DNE"


def make_crc_table():
    table = []
    for i in range(256):
        v = i << 24
        for _ in range(8):
            v = ((v << 1) ^ 0x04C11DB7) if v & 0x80000000 else (v << 1)
            v &= 0xFFFFFFFF
        table.append(v)
    return table


CRC_TABLE = make_crc_table()


def crc32_mpeg2(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc = CRC_TABLE[((crc >> 24) ^ b) & 0xFF] ^ ((crc << 8) & 0xFFFFFFFF)
    return crc


def le32(data, at):
    chunk = data[at:at + 4].ljust(4, b"\0")
    return struct.unpack("<I", chunk)[0]


def le16(data, at):
    chunk = data[at:at + 2].ljust(2, b"\0")
    return struct.unpack("<H", chunk)[0]


def be32(data, at):
    chunk = data[at:at + 4].ljust(4, b"\0")
    return struct.unpack(">I", chunk)[0]


def field_text(block, start):
    if start >= len(block):
        return ""
    end = block.find(b"\0", start)
    return block[start:end if end >= 0 else len(block)].decode("latin-1")


def entry_to_display(entry):
    y = entry & 0xFF
    cb = ((entry >> 8) & 0xFF) - 128
    cr = ((entry >> 16) & 0xFF) - 128
    red = round(y + cr * 1.370705)
    green = round((y - cr * 0.698001) - cb * 0.337663)
    blue = round(y + cb * 1.732446)
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16


def rle_decode(code, size):
    out = bytearray()
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c < 0x80:
            if c and i + 1 < n:
                out += bytes([code[i + 1]]) * c
            i += 1 if c == 0 else 2
        else:
            m = c - 0x80
            out += code[i + 1:i + 1 + m]
            i += 1 + m
    decoded = len(out)
    return bytes(out[:size].ljust(size, b"\0")), decoded


def first_group_of_four(w):
    for i in range(1, len(w) - 3):
        v = w[i - 1]
        if w[i] == v and w[i + 1] == v and w[i + 2] == v:
            return i
    return 0


def rle_encode_window(pixels):
    out = bytearray()
    p, n = 0, len(pixels)
    while p < n:
        w = pixels[p:p + 131]
        group = first_group_of_four(w)
        unit = min(len(w), 127)
        if group == 0:
            if unit == 1:
                out += bytes([1, w[0]])
            else:
                out += bytes([0x80 | unit]) + w[:unit]
            p += unit
        elif group == 1:
            run = 4
            while run < unit and w[run] == w[0]:
                run += 1
            out += bytes([run, w[0]])
            p += run
        else:
            out += bytes([0x80 | (group - 1)]) + w[:group - 1]
            p += group - 1
    return bytes(out)


def read_palette(script):
    at = script.find(TLP)
    if at < 0:
        return None
    return [le32(script, at + 12 + 4 * i) for i in range(256)]


def read_graphics(script):
    graphics = []
    p = script.find(XFG)
    if p < 0:
        return graphics
    while p < len(script) - 1:
        if script[p:p + 4] != XFG:
            p += 4
            continue
        if p + 24 > len(script):
            break
        length = le32(script, p + 4)
        gid, pixel_size, encoded_size = le32(script, p + 8), le32(script, p + 12), le32(script, p + 16)
        height, width = le16(script, p + 20), le16(script, p + 22)
        code = script[p + 24:p + 24 + encoded_size]
        pixels, decoded = rle_decode(code, pixel_size)
        graphics.append({"id": gid, "width": width, "height": height, "row_pad": (4 - width % 4) % 4,
                         "pixel_size": pixel_size, "encoded_size": encoded_size, "pixels": pixels,
                         "decoded_ok": decoded == pixel_size and len(code) == encoded_size})
        if length == 0 or p + length > 0xFFFFFFFF:
            break
        p += length
    return graphics


def table_chunk(script):
    at = script.find(YTS)
    if at < 0:
        return b""
    return script[at:at + 12 + 32 * le16(script, at + 6)]


def palette_facts(entries):
    display = [entry_to_display(e) for e in entries]
    top = 255
    while top > 0 and display[top] == display[top - 1]:
        top -= 1
    same = sum(1 for i in range(top) for j in range(i + 1, top + 1) if display[i] == display[j])
    return {"top": top, "same_colours": same, "entries": ["%08X" % e for e in entries],
            "display": ["%08X" % d for d in display]}


def assemble(graphics, entries, script):
    body = bytearray()
    for g in graphics:
        code = rle_encode_window(g["pixels"])
        fill = (4 - len(code) % 4) % 4
        body += XFG + struct.pack("<IIIIHH", 24 + len(code) + fill, g["id"], g["pixel_size"], len(code),
                                  g["height"], g["width"]) + code + b"\0" * fill
    body += TLP + struct.pack("<II", 0x01000100, 1036) + struct.pack("<256I", *entries)
    body += table_chunk(script) + DNE
    return TMS + struct.pack("<II", 12, len(body) + 12) + bytes(body)


def budget_of(graphics, entries, script, compressed):
    """The block compile would build: the script assembled again, deflated at
    level 1 when the opened block was compressed, after the 128-byte header."""
    again = assemble(graphics, entries, script)
    block = 128 + (len(zlib.compress(again, 1)) if compressed else len(again))
    return {"block_bytes": block, "slot": SLOT, "fits": block <= SLOT}


def same_contents(graphics, entries, again_graphics, again_entries):
    keys = ("id", "width", "height", "row_pad", "pixel_size", "pixels")
    if len(graphics) != len(again_graphics) or entries != again_entries:
        return False
    return all(all(a[k] == b[k] for k in keys) for a, b in zip(graphics, again_graphics))


def check_file(path, info=True, verify=True):
    data = open(path, "rb").read()
    facts = {"file": path, "kind": "none", "block_offset": None, "header": None, "compressed": False,
             "crc": None, "script_size": None, "palette": None, "graphics": [], "table": None,
             "budget": None}
    checks = []
    script = None
    at = data.find(SIGNATURE)
    if at < 0:
        if data.find(TMS) >= 0:
            facts["kind"], script = "script", data
    else:
        block = data[at:]
        facts["kind"] = "block" if at == 0 else "firmware"
        facts["block_offset"] = at
        size16 = (block[6] if len(block) > 6 else 0) << 8 | (block[7] if len(block) > 7 else 0)
        size = be32(block, 4)
        facts["header"] = {"name": field_text(block, 16), "version": field_text(block, 32),
                           "date": field_text(block, 48), "size": size16}
        stored, computed = be32(block, 12), crc32_mpeg2(block[16:16 + size])
        facts["crc"] = {"stored": "0x%08X" % stored, "computed": "0x%08X" % computed, "ok": stored == computed}
        checks.append(("crc", stored == computed))
        checks.append(("size", 112 <= size <= 0xFFFF and 16 + size <= len(block)))
        payload = block[128:128 + max(size16 - 112, 0)] if size16 > 112 else b""
        facts["compressed"] = payload.find(TMS) < 0
        try:
            script = zlib.decompress(payload) if facts["compressed"] else payload
            checks.append(("payload", True))
        except zlib.error:
            checks.append(("payload", False))
    if script is not None:
        facts["script_size"] = len(script)
        entries = read_palette(script)
        graphics = read_graphics(script) if entries is not None else []
        checks.append(("script", entries is not None and len(graphics) > 0))
        if entries is not None and info:
            facts["palette"] = palette_facts(entries)
        if info:
            facts["graphics"] = [{k: g[k] for k in ("id", "width", "height", "row_pad", "pixel_size", "encoded_size",
                                                     "decoded_ok")} | {"pixels_sha256": hashlib.sha256(g["pixels"]).hexdigest()}
                                 for g in graphics]
        table = table_chunk(script)
        facts["table"] = {"entries": le16(table, 6)} if table else None
        if info:
            # Without a palette the editor reads no graphics and keeps zero entries.
            facts["budget"] = budget_of(graphics, entries or [0] * 256, script, facts["compressed"])
        checks.append(("graphics", all(g["decoded_ok"] for g in graphics)))
        if entries is not None and graphics and verify:
            again = assemble(graphics, entries, script)
            checks.append(("round trip", same_contents(graphics, entries, read_graphics(again), read_palette(again))))
    return facts, checks


def files_of(args):
    for arg in args:
        if os.path.isdir(arg):
            for name in sorted(os.listdir(arg)):
                yield os.path.join(arg, name)
        else:
            yield arg


def main(args):
    info = "--verify" not in args
    verify = "--info" not in args
    all_passed = True
    for path in files_of(a for a in args if a not in ("--info", "--verify")):
        facts, checks = check_file(path, info, verify)
        if info:
            print(json.dumps(facts))
        if not verify:
            continue
        for name, passed in checks:
            print(("PASS" if passed else "FAIL") + "  " + name)
            all_passed = all_passed and passed
    return 0 if all_passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
