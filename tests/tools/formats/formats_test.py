#!/usr/bin/env python3
"""The format descriptions for other tools say what cpftool does.

The Kaitai Struct description is compiled by the Kaitai Struct compiler to
JavaScript; its parser reads random and crafted pattern files, and every
field it gives is compared with `cpftool dump` of the same file: values,
choice codes against the names the dump writes (through the description's
own enum docs), the flag word and each flag instance, reserved bytes and
words, name bytes and text. The hex-editor pattern, which no program here
runs, is read by a small reader of the few forms it uses: each of its
structs must lay out the same fields at the same offsets as the
description, its enums hold the same codes, and the whole file is 193,388
bytes.

Usage: formats_test.py CPFTOOL KSY HEX_PATTERN
"""
import json
import os
import random
import re
import subprocess
import sys
import tempfile

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
FILE_SIZE = 193388
NAME_SIZE = 40
failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 20:
        print("FAIL: " + message)


# ---------------------------------------------------------------- files


def offsets_of(ksy):
    """Byte offset of row r of pattern p, and of name p, from the sizes in
    the description itself (checked against the total below)."""
    row = sum(entry_size(ksy, f) for f in ksy["types"]["command_row"]["seq"])
    conditions = sum(entry_size(ksy, f) for f in ksy["types"]["operating_conditions"]["seq"])
    head = sum(entry_size(ksy, f) for f in ksy["seq"][:2])
    pattern = 40 * row + conditions
    return (lambda p, r: head + p * pattern + r * row,
            lambda p: head + 100 * pattern + p * NAME_SIZE)


def crafted_files(ksy, folder):
    """Files no random draw is likely to give: the edges of each width,
    codes outside their tables, names without a NUL or with bytes after it."""
    row_at, name_at = offsets_of(ksy)
    files = {}

    def make(name, fill, edits):
        data = bytearray([fill]) * FILE_SIZE
        for offset, value in edits:
            data[offset:offset + len(value)] = value
        files[name] = data

    make("zeros", 0, [])
    make("ones", 0xFF, [])
    make("edges", 0, [
        (0, (100).to_bytes(4, "little")),
        (row_at(0, 0), bytes([17])),                      # Throw
        (row_at(0, 1), bytes([200])),                     # outside the table
        (row_at(0, 1) + 2, (-32768).to_bytes(2, "little", signed=True)),
        (row_at(0, 1) + 4, (32767).to_bytes(2, "little", signed=True)),
        (row_at(0, 1) + 24, (0x80000211).to_bytes(4, "little")),  # known and unknown bits
        (row_at(99, 39) + 32, bytes([8, 255])),           # last row: dpad, extra value
        (row_at(5, 40), (-1).to_bytes(4, "little", signed=True) * 33),  # conditions all -1
        (row_at(6, 40) + 8, (7).to_bytes(4, "little")),   # a check box holding 7
        (name_at(0), b"Rush\0"),
        (name_at(1), b"A" * NAME_SIZE),                   # no NUL
        (name_at(2), b"Jab\0\x01\x02"),                   # bytes after the NUL
        (name_at(3), b"Caf\xe9 \x81\0"),                  # a byte 1252 lacks
        (name_at(99), b"Last\0"),
    ])
    rng = random.Random(35)
    for seed in range(3):
        files["random%d" % seed] = bytes(rng.getrandbits(8) for _ in range(FILE_SIZE))
    paths = []
    for name, data in files.items():
        path = os.path.join(folder, name + ".cpf")
        with open(path, "wb") as out:
            out.write(data)
        paths.append(path)
    return paths


# ---------------------------------------------------------------- comparing


def entry_size(ksy, entry):
    if "size" in entry and "type" not in entry:
        return entry["size"]
    width = int(entry["type"][1:])
    return width * entry.get("repeat-expr", 1)


def choice_as_dumped(ksy, enum, code):
    """A choice as the dump writes it: the name in its table, else the code."""
    entry = ksy["enums"][enum].get(code)
    return entry["doc"] if entry else code


def flag_masks(ksy):
    masks = {}
    for instance_id, instance in ksy["types"]["command_row"].get("instances", {}).items():
        mask = re.search(r"flags & (0x[0-9a-f]+)", instance["value"])
        masks[instance_id.upper()] = int(mask.group(1), 16)
    return masks


def encode_1252(text):
    """Code page 1252 as the editor has it: the five bytes the code page
    leaves undefined stand for the characters of the same number."""
    return b"".join(bytes([ord(c)]) if ord(c) in (0x81, 0x8D, 0x8F, 0x90, 0x9D)
                    else c.encode("cp1252") for c in text)


def expected_bytes(reserved, key, size):
    text = reserved.get(key)
    return [0] * size if text is None else list(bytes.fromhex(text))


def compare_fields(ksy, type_name, parsed, dumped, where):
    """Every field of `type_name` in `parsed` beside the dump's object."""
    reserved = dumped.get("reserved", {})
    for entry in ksy["types"][type_name]["seq"]:
        field = entry["id"]
        got = parsed[field]
        if field.startswith("reserved_"):
            key = field[len("reserved_"):]
            if "size" in entry:
                want = expected_bytes(reserved, key, entry["size"])
            else:
                want = reserved.get(key, 0)
        elif "enum" in entry:
            got = choice_as_dumped(ksy, entry["enum"], got)
            want = dumped.get(field, "no such field in the dump")
        elif field == "flags":
            masks = flag_masks(ksy)
            want = 0
            for name in dumped[field]:
                want |= masks[name] if name in masks else 1 << int(name.split()[1])
            for instance_id, mask in masks.items():
                if parsed[instance_id.lower()] != bool(got & mask):
                    fail("%s.%s: the instance says %s for the word %#x"
                         % (where, instance_id.lower(), parsed[instance_id.lower()], got))
        else:
            want = dumped.get(field, "no such field in the dump")
            if isinstance(want, bool):
                want = int(want)
        if got != want:
            fail("%s.%s: the description reads %r, cpftool dump %r" % (where, field, got, want))


def compare_file(ksy, parsed, dumped, name):
    if parsed["guard_percent"] != dumped["guard_percent"]:
        fail("%s guard_percent: %r against %r"
             % (name, parsed["guard_percent"], dumped["guard_percent"]))
    if parsed["reserved_4"] != expected_bytes(dumped.get("reserved", {}), "4", 184):
        fail("%s reserved_4 differs" % name)
    for p, (pattern, dumped_pattern) in enumerate(zip(parsed["patterns"], dumped["patterns"])):
        for r, row in enumerate(pattern["rows"]):
            compare_fields(ksy, "command_row", row, dumped_pattern["rows"][r],
                           "%s patterns[%d].rows[%d]" % (name, p, r))
        compare_fields(ksy, "operating_conditions", pattern["conditions"],
                       dumped_pattern["conditions"], "%s patterns[%d].conditions" % (name, p))
        got = parsed["names"][p]
        if "name_bytes" in dumped_pattern:
            want = list(bytes.fromhex(dumped_pattern["name_bytes"]))
        else:
            encoded = encode_1252(dumped_pattern["name"])
            want = list(encoded) + [0] * (NAME_SIZE - len(encoded))
            # Node's decoder of windows-1252 reads 0x80-0x9F as Latin-1
            # does; the description names the right encoding.
            latin1_differs = any(0x80 <= b <= 0x9F for b in encoded)
            if not latin1_differs and got["text"] != dumped_pattern["name"]:
                fail("%s name %d: text %r against %r" % (name, p, got["text"], dumped_pattern["name"]))
        if got["raw"] != want:
            fail("%s name %d: bytes %r against %r" % (name, p, got["raw"], want))
    if len(parsed["patterns"]) != 100 or len(dumped["patterns"]) != 100:
        fail("%s: not 100 patterns" % name)


# ---------------------------------------------------------------- the pattern


def read_hex_pattern(text):
    """The enums, bitfields and structs of the pattern, each as a list of
    (name, type, count) or (name, code) entries."""
    blocks = {}
    for kind, name, underlying, body in re.findall(
            r"^(enum|bitfield|struct) (\w+)(?: : (\w+))? \{\n(.*?)^\};", text, re.M | re.S):
        entries = []
        for line in body.splitlines():
            line = line.split("//")[0].strip().rstrip(";,")
            if not line:
                continue
            if kind == "enum":
                key, code = [part.strip() for part in line.split("=")]
                entries.append((key, int(code)))
            elif kind == "bitfield":
                key, bits = [part.strip() for part in line.split(":")]
                entries.append((key, int(bits)))
            else:
                match = re.fullmatch(r"(\w+) (\w+)(?:\[(\d+)\])?", line)
                entries.append((match.group(2), match.group(1), int(match.group(3) or 1)))
        blocks[name] = (kind, underlying, entries)
    return blocks


def pattern_size(blocks, type_name):
    widths = {"u8": 1, "s8": 1, "char": 1, "u16": 2, "s16": 2, "u32": 4, "s32": 4}
    if type_name in widths:
        return widths[type_name]
    kind, underlying, entries = blocks[type_name]
    if kind == "enum":
        return widths[underlying]
    if kind == "bitfield":
        return sum(bits for _, bits in entries) // 8
    return sum(pattern_size(blocks, t) * count for _, t, count in entries)


def camel(snake):
    return "".join(part.capitalize() for part in snake.split("_"))


def check_hex_pattern(ksy, text):
    blocks = read_hex_pattern(text)
    if "PatternFile file @ 0x00;" not in text:
        fail("the hex-editor pattern places no PatternFile at 0")
    if pattern_size(blocks, "PatternFile") != FILE_SIZE:
        fail("the hex-editor pattern's file is %d bytes" % pattern_size(blocks, "PatternFile"))
    for type_name in ("command_row", "operating_conditions"):
        _, _, entries = blocks[camel(type_name)]
        laid = [(name, pattern_size(blocks, t) * count) for name, t, count in entries]
        wanted = [(e["id"], entry_size(ksy, e)) for e in ksy["types"][type_name]["seq"]]
        if laid != wanted:
            fail("%s: the hex-editor pattern lays out %s, the description %s"
                 % (type_name, laid, wanted))
    for enum, values in ksy["enums"].items():
        codes = [(v["id"], code) for code, v in sorted(values.items())]
        if blocks.get(camel(enum), (None, None, None))[2] != codes:
            fail("enum %s differs between the two descriptions" % enum)
    bit = 0
    masks = flag_masks(ksy)
    for name, bits in blocks["Flags"][2]:
        if name != "padding" and masks.get(name.upper()) != 1 << bit:
            fail("flag %s is not bit %d in the description" % (name, bit))
        bit += bits


# ---------------------------------------------------------------- main


def main():
    cpftool, ksy_path, pattern_path = sys.argv[1:4]
    with open(ksy_path, encoding="utf-8") as f:
        ksy = yaml.safe_load(f)
    with tempfile.TemporaryDirectory() as folder:
        ksy_json = os.path.join(folder, "ksy.json")
        with open(ksy_json, "w") as out:
            json.dump(ksy, out)
        files = crafted_files(ksy, folder)
        env = dict(os.environ)
        node_root = subprocess.run(["npm", "root", "-g"], capture_output=True, text=True,
                                   check=True).stdout.strip()
        env["NODE_PATH"] = node_root
        parsed = subprocess.run(["node", os.path.join(HERE, "ksy_parse.js"), ksy_json, folder]
                                + files, capture_output=True, text=True, env=env)
        if parsed.returncode != 0:
            print(parsed.stderr)
            print("FAIL: the description did not compile or parse")
            return 1
        lines = parsed.stdout.rstrip("\n").split("\n")  # a name may hold U+2028
        if len(lines) != len(files):
            print("FAIL: %d parses for %d files" % (len(lines), len(files)))
            return 1
        env["VELMARK_ANSI_CODEPAGE"] = "1252"
        for path, line in zip(files, lines):
            dumped = json.loads(subprocess.run([cpftool, "dump", path], capture_output=True,
                                               check=True, env=env).stdout)
            compare_file(ksy, json.loads(line), dumped, os.path.basename(path))
    with open(pattern_path, encoding="utf-8") as f:
        check_hex_pattern(ksy, f.read())
    print("%d files compared field by field with cpftool dump, the hex-editor pattern's "
          "layout with the description: %d faults" % (len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
