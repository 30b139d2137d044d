#!/usr/bin/env python3
"""Writes the seed archives of fuzz_archive_check: one build archive the extractor accepts,
in each compression it reads, and one for each kind of entry it refuses.

Run it from anywhere; it replaces the files in corpus/fuzz_archive_check/.
"""
import gzip
import io
import lzma
import pathlib
import tarfile

SEEDS = pathlib.Path(__file__).resolve().parent / "corpus" / "fuzz_archive_check"
BLOCK = 512


def entry(name, kind=tarfile.REGTYPE, data=b"", target="", mode=0o644):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    info.linkname = target
    info.mtime = 1700000000
    return info, data


def archive(entries, form=tarfile.USTAR_FORMAT):
    """The tar bytes up to the two zero blocks that end it, without the record padding."""
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=form) as tar:
        for info, data in entries:
            tar.addfile(info, io.BytesIO(data) if info.isreg() else None)
        end = tar.offset
    return out.getvalue()[: end + 2 * BLOCK]


# Each refused archive starts with an entry that would pass, so the refusal is the bad one's.
TOP = [entry("./", tarfile.DIRTYPE, mode=0o755)]


def good_build():
    return TOP + [
        entry("./bin/quillmere", data=b"#!/bin/sh\n", mode=0o755),
        entry("./share/quillmere/info.json", data=b'{"BuildVersion": "2"}\n'),
        entry("./share/quillmere/web/index.html", data=b"<!doctype html>\n"),
        entry("./share/quillmere/web/latest", tarfile.SYMTYPE, target="../info.json"),
        entry("./share/quillmere/web/self", tarfile.SYMTYPE, target="."),
    ]


def main():
    SEEDS.mkdir(parents=True, exist_ok=True)
    good = archive(good_build())
    seeds = {
        "good.tar": good,
        "good.tar.gz": gzip.compress(good, mtime=0),
        "good.tar.xz": lzma.compress(good),
        "long-names.tar": archive(
            [entry("./share/" + "deep/" * 30 + "file", data=b"x"),
             entry("./share/link", tarfile.SYMTYPE, target="deep/" * 30 + "file")],
            tarfile.PAX_FORMAT),
        "climbs.tar": archive(TOP + [entry("share/../../escaped", data=b"x")]),
        "absolute.tar": archive(TOP + [entry("/tmp/escaped", data=b"x")]),
        "link-out.tar": archive(
            TOP + [entry("share/up", tarfile.SYMTYPE, target="../../escaped")]),
        "link-climbs-after-name.tar": archive(
            TOP + [entry("share/loop", tarfile.SYMTYPE, target="quillmere/../../..")]),
        "hard-link.tar": archive(
            TOP + [entry("bin/again", tarfile.LNKTYPE, target="bin/quillmere")]),
        "fifo.tar": archive(TOP + [entry("share/pipe", tarfile.FIFOTYPE)]),
        "top-is-file.tar": archive([entry(".", data=b"x")]),
        "empty.tar": archive([]),
    }
    for name, data in seeds.items():
        (SEEDS / name).write_bytes(data)


if __name__ == "__main__":
    main()
