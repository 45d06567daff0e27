#!/usr/bin/env python3
"""Writes the byte examples of the test suite (WireExamples.h) as a seed corpus, and whole
conversations of them: a push whose sections and finish name the client's handle by its
number in the conversation (0), as the fuzz target expects."""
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

examples = {}
for name, body in re.findall(r"inline const QByteArray (\w+) = hex\((.*?)\);", text, re.S):
    examples[name] = bytes.fromhex("".join(re.findall(r'"([^"]*)"', body)).replace(" ", ""))
client_handle = bytes.fromhex("0df0ad0b")
first = bytes(4)
push = (examples["pushInfoRequest"] + examples["pushSectionRequest"].replace(client_handle, first)
        + examples["finishedRequest"].replace(client_handle, first))
(out / "conversation-push").write_bytes(push)
(out / "conversation-mixed").write_bytes(
    examples["pushInfoRequest"] + examples["smallPushRequest"] + examples["textHello"]
    + examples["pushSectionRequest"].replace(client_handle, first) + examples["pullRequest"]
    + examples["finishedRequest"].replace(client_handle, first) + examples["closeBye"])
