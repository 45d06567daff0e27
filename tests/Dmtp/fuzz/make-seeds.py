#!/usr/bin/env python3
"""Writes the byte examples of the test suite (WireExamples.h) as a seed corpus."""
import pathlib
import re
import sys

source = pathlib.Path(__file__).resolve().parent.parent / "WireExamples.h"
out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
text = source.read_text(encoding="utf-8")
for name, body in re.findall(r"inline const QByteArray (\w+) = hex\((.*?)\);", text, re.S):
    hexdigits = "".join(re.findall(r'"([^"]*)"', body)).replace(" ", "")
    data = bytes.fromhex(hexdigits)
    (out / name).write_bytes(data)
    if len(data) > 8:
        (out / (name + ".body")).write_bytes(data[8:])
