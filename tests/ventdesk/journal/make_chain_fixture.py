#!/usr/bin/env python3
"""Writes chain-fixture.jsonl: a small journal made outside ventdesk, with Python's own
json and hashlib, so that the tests check ventdesk's hash chain against vectors it did not
compute itself. Run from this folder: python3 make_chain_fixture.py"""
import hashlib
import json

entries = [
    ("2026-12-15T12:00:00.000Z", "start", {"version": "3.04", "localTime": "2026-12-15T13:00:00.000+01:00"}),
    ("2026-12-15T12:00:05.250Z", "unit", {"unit": "Büro Nord", "previous": ""}),
    ("2026-12-15T12:01:00.000Z", "note", {"text": 'Filter "F7" → changed\\checked\ttab\u0001'}),
    ("2026-12-15T12:02:00.999Z", "lost", {}),
]

prev = "0" * 64
with open("chain-fixture.jsonl", "wb") as out:
    for seq, (time, kind, members) in enumerate(entries, start=1):
        entry = {"seq": seq, "time": time, "kind": kind, **members, "prev": prev}
        body = json.dumps(entry, separators=(",", ":"), ensure_ascii=False).encode("utf-8")
        entry["hash"] = hashlib.sha256(body).hexdigest()
        out.write(json.dumps(entry, separators=(",", ":"), ensure_ascii=False).encode("utf-8") + b"\n")
        prev = entry["hash"]
print(prev)
