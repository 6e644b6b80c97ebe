#!/usr/bin/env python3
"""Checks the built licence list against what the program really links.

Every library on the link lines of the given binaries (the build's own link commands in
build.ninja, and the shared libraries the linker recorded as needed) that a Debian package
installed must belong to a source package the licence list carries.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

# Not shipped: the sanitizers' runtimes of a checking build.
IGNORED = re.compile(r"lib(a|ub|t|l)san")


def needed(binary: str) -> list[str]:
    out = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True)
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out.stdout)


def resolved(binary: str) -> dict[str, str]:
    """The paths the loader finds the binary's libraries at (name -> path)."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=False).stdout
    return dict(re.findall(r"^\s*(\S+) => (/\S+)", out, re.MULTILINE))


def link_line_libraries(build: Path, binary: str) -> list[str]:
    """The library files and -l names on the link command that made `binary`."""
    ninja = (build / "build.ninja").read_text(encoding="utf-8", errors="replace")
    rel = os.path.relpath(binary, build)
    match = re.search(r"^build " + re.escape(rel) + r"(?: |:).*?\n((?:  .*\n)+)", ninja, re.MULTILINE)
    if not match:
        raise SystemExit(f"no link command for {rel} in build.ninja")
    libs = []
    for line in match.group(1).splitlines():
        key, _, value = line.strip().partition(" = ")
        if key != "LINK_LIBRARIES":
            continue
        for item in shlex.split(value):
            for part in item.split(","):
                if part.startswith("/") and re.search(r"\.(so[.0-9]*|a)$", part):
                    libs.append(part)
                elif part.startswith("-l"):
                    libs.append(part)
    return libs


def owner(path: str) -> str | None:
    for name in {path, os.path.realpath(path)}:
        for candidate in (name, name.replace("/usr/lib/", "/lib/", 1)):
            out = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True,
                                 text=True, check=False).stdout
            if out:
                package = out.split(":")[0].split(",")[0].strip()
                source = subprocess.run(
                    ["dpkg-query", "-W", "-f", "${source:Package}", package],
                    capture_output=True, text=True, check=False).stdout.strip()
                return source or package
    return None


def find_library(name: str, dirs: list[str]) -> str | None:
    for d in dirs:
        for file in (f"lib{name}.so", f"lib{name}.a"):
            if os.path.exists(os.path.join(d, file)):
                return os.path.join(d, file)
    return None


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--licenses", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--binary", action="append", required=True)
    args = parser.parse_args()
    listed = {c["package"] for c in json.loads(Path(args.licenses).read_text())["components"]}
    build = Path(args.build).resolve()
    system_dirs = ["/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib", "/lib"]
    missing = []
    checked = 0
    for binary in args.binary:
        libraries = resolved(binary)
        paths = [libraries[name] for name in needed(binary) if name in libraries]
        for item in link_line_libraries(build, binary):
            if item.startswith("-l"):
                found = find_library(item[2:], system_dirs)
                if found:
                    paths.append(found)
            else:
                paths.append(item)
        for path in paths:
            if IGNORED.search(path) or str(Path(path).resolve()).startswith(str(build)):
                continue
            source = owner(path)
            if source is None:
                continue
            checked += 1
            if source not in listed:
                missing.append(f"{os.path.basename(binary)}: {path} ({source})")
    if checked == 0:
        print("no linked library was checked", file=sys.stderr)
        return 1
    for line in sorted(set(missing)):
        print(f"not in the licence list: {line}", file=sys.stderr)
    print(f"{checked} linked libraries checked, {len(set(missing))} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
