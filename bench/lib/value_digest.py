#!/usr/bin/env python3
"""Prints the digest of one element's value in an exported document.

Usage: value_digest.py ELEMENT ALGORITHM [--base64] < DOCUMENT

Reads the document in pieces and hashes the text of every ELEMENT (hashlib's
ALGORITHM, e.g. sha256 or sha3_256), decoded from base64 with --base64, so
that a value of hundreds of megabytes is checked without holding it. Prints
the hex digest and the number of bytes hashed; fails when no ELEMENT was
found.
"""
import base64
import hashlib
import sys
import xml.parsers.expat


def main():
    element, algorithm = sys.argv[1], sys.argv[2]
    decode = "--base64" in sys.argv[3:]
    digest = hashlib.new(algorithm)
    state = {"inside": False, "found": False, "pending": b"", "bytes": 0}

    def feed(data):
        state["bytes"] += len(data)
        digest.update(data)

    def on_text(text):
        if not state["inside"]:
            return
        data = text.encode("utf-8")
        if not decode:
            feed(data)
            return
        # Base64 decodes in groups of four characters; the rest waits for
        # the next piece.
        data = state["pending"] + data.translate(None, b" \t\r\n")
        whole = len(data) - len(data) % 4
        state["pending"] = data[whole:]
        feed(base64.b64decode(data[:whole], validate=True))

    def on_start(name, attributes):
        if name == element:
            state["inside"] = state["found"] = True

    def on_end(name):
        if name == element:
            state["inside"] = False

    parser = xml.parsers.expat.ParserCreate()
    parser.buffer_text = False
    parser.StartElementHandler = on_start
    parser.EndElementHandler = on_end
    parser.CharacterDataHandler = on_text
    while True:
        chunk = sys.stdin.buffer.read(1 << 20)
        if not chunk:
            break
        parser.Parse(chunk, False)
    parser.Parse(b"", True)
    if not state["found"] or state["pending"]:
        sys.exit(f"value_digest.py: no whole <{element}> value in the document")
    print(digest.hexdigest(), state["bytes"])


if __name__ == "__main__":
    main()
