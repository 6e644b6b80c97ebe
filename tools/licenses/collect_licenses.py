#!/usr/bin/env python3
"""Gathers the licences of every third-party component the program ships into one JSON file.

The build hands over what the `app` and `meridale` targets link (library files and package
configuration folders, one "path <file>" line each) and the Debian packages used at run time
without being linked ("package <name>" lines: QML modules, fonts, data). Each path is traced to
the Debian package that installed it (dpkg), the packages are grouped by their source package,
and each group carries the package's own copyright file (/usr/share/doc/<package>/copyright).
Components that come from no Debian package (our bundled fonts and data) are listed in a small
manifest with their licence file or notice.

Output: {"components": [{"name", "package", "version", "binaries", "files", "license"}]},
ordered by name.
"""

from __future__ import annotations

import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path


def _run(args: list[str]) -> str:
    result = subprocess.run(args, capture_output=True, text=True, check=False)
    return result.stdout


def _candidates(path: str) -> list[str]:
    """The names dpkg may know a file under: as given, resolved, and across the /usr merge."""
    names = [path]
    real = os.path.realpath(path)
    if real != path:
        names.append(real)
    for name in list(names):
        if name.startswith("/usr/lib/"):
            names.append(name[len("/usr"):])
        elif name.startswith("/lib/"):
            names.append("/usr" + name)
    return names


def owners(paths: list[str]) -> dict[str, str]:
    """Path -> the binary package that installed it (without the architecture)."""
    found: dict[str, str] = {}
    names = sorted({n for p in paths for n in _candidates(p)})
    if not names:
        return found
    owner_of: dict[str, str] = {}
    for line in _run(["dpkg-query", "-S", *names]).splitlines():
        if ": " not in line or line.startswith("diversion "):
            continue
        packages, _, name = line.partition(": ")
        # A folder shared by several packages names them all; the first is as good as any.
        package = packages.split(",")[0].strip().split(":")[0]
        owner_of.setdefault(name.strip(), package)
    for path in paths:
        for name in _candidates(path):
            if name in owner_of:
                found[path] = owner_of[name]
                break
    return found


def package_facts(packages: list[str]) -> dict[str, tuple[str, str]]:
    """Binary package -> (source package, version)."""
    facts: dict[str, tuple[str, str]] = {}
    if not packages:
        return facts
    out = _run(["dpkg-query", "-W", "-f", "${Package}\t${source:Package}\t${Version}\n",
                *packages])
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) == 3 and parts[0] not in facts:
            facts[parts[0]] = (parts[1] or parts[0], parts[2])
    return facts


def copyright_text(package: str) -> str | None:
    path = Path("/usr/share/doc") / package / "copyright"
    try:
        return path.read_text(encoding="utf-8", errors="replace")
    except OSError:
        return None


UPSTREAM_NAME = re.compile(r"^Upstream-Name:\s*(.+)$", re.MULTILINE)


def upstream_name(text: str, fallback: str) -> str:
    match = UPSTREAM_NAME.search(text)
    return match.group(1).strip() if match else fallback


def collect(lines: list[str], bundled: list[dict], root: Path) -> tuple[list[dict], list[str]]:
    problems: list[str] = []
    paths: list[str] = []
    named: list[str] = []
    for raw in lines:
        kind, _, value = raw.strip().partition(" ")
        if not value:
            continue
        if kind == "path":
            paths.append(value)
        elif kind == "package":
            named.append(value)
    owner = owners(paths)
    for path in paths:
        if path not in owner:
            problems.append(f"no Debian package installed {path}")
    binaries = sorted(set(owner.values()) | set(named))
    facts = package_facts(binaries)
    groups: dict[str, dict] = {}
    for binary in binaries:
        if binary not in facts:
            problems.append(f"package {binary} is not installed")
            continue
        source, version = facts[binary]
        group = groups.setdefault(source, {"package": source, "version": version,
                                           "binaries": [], "files": [], "license": None})
        group["binaries"].append(binary)
        if group["license"] is None:
            group["license"] = copyright_text(binary)
    for path, binary in owner.items():
        if binary in facts:
            groups[facts[binary][0]]["files"].append(path)
    components = []
    for source, group in groups.items():
        if group["license"] is None:
            problems.append(f"no copyright file for {source} ({', '.join(group['binaries'])})")
            continue
        group["name"] = upstream_name(group["license"], source)
        group["files"] = sorted(set(group["files"]))
        components.append(group)
    for entry in bundled:
        text = entry.get("notice", "")
        if "licenseFile" in entry:
            file = Path(entry["licenseFile"])
            if not file.is_absolute():
                file = root / file
            try:
                licence = file.read_text(encoding="utf-8", errors="replace")
            except OSError:
                problems.append(f"{entry['name']}: licence file {file} missing")
                continue
            text = (text + "\n\n" + licence) if text else licence
        components.append({"name": entry["name"], "package": entry.get("package", ""),
                           "version": entry.get("version", ""), "binaries": [], "files": [],
                           "license": text})
    components.sort(key=lambda c: (c["name"].casefold(), c["package"]))
    return components, problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inputs", required=True, help="what the targets link, one per line")
    parser.add_argument("--bundled", required=True, help="manifest of bundled components")
    parser.add_argument("--root", required=True, help="the source tree (for relative files)")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    lines = Path(args.inputs).read_text(encoding="utf-8").splitlines()
    manifest = json.loads(Path(args.bundled).read_text(encoding="utf-8"))
    lines += [f"package {name}" for name in manifest.get("packages", [])]
    components, problems = collect(lines, manifest.get("components", []), Path(args.root))
    if problems:
        for problem in problems:
            print(f"collect_licenses: {problem}", file=sys.stderr)
        return 1
    out = Path(args.out)
    text = json.dumps({"components": components}, ensure_ascii=False, indent=1) + "\n"
    out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
