#!/usr/bin/env python3
"""Counts (and optionally fixes) data members and constants that break the naming convention.

Data members of classes end in an underscore (name_), constants outside functions are kName.
Runs clang-tidy's identifier-naming check (scripts/naming.clang-tidy) over every project unit of a
configured build folder, so names are matched by declaration, not by text.

  scripts/naming-scan.py build/debug                  # counts per package
  scripts/naming-scan.py build/debug --list           # and each name
  scripts/naming-scan.py build/debug --fix Classes/ViewModels Platform=constant
      # renames the names declared under the given folders (of the given kind), in every unit that uses them
  --units Classes limits the scan to the units under the given folders (faster, fewer uses found)

The build folder must have been built once (generated headers). Clang cannot read GCC's
precompiled headers, so the scan builds its own from the same header lists.
"""
import argparse
import collections
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGES = ("Platform", "PellworthCore", "RebrickableKit", "PellworthAPI", "SharedViews", "Classes", "benchmarks",
            "tests", "fuzz")
OTHER_SOURCES = None  # --sources-of
WARNING = re.compile(r"^(/[^:]+):(\d+):(\d+): warning: invalid case style for ([a-z ]+) '([^']+)'")


def package_of(path):
    rel = os.path.relpath(path, ROOT)
    parts = rel.split(os.sep)
    if parts[0] == "Classes" and len(parts) > 2:
        return "Classes/" + parts[1]
    return parts[0]


def clang_arguments(command, pch_for):
    """The unit's compiler arguments for clang: GCC's PCH include swapped for a clang PCH."""
    args = shlex.split(command)[1:]
    out = []
    skip = False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg == "-Winvalid-pch":
            continue
        if arg == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            out += ["-include-pch", pch_for(args[i + 1])]
            skip = True
            continue
        if arg in ("-o", "-c"):
            skip = True
            continue
        out.append(real_include_folder(arg))
    return out


def real_include_folder(arg):
    """-I of a folder of links into the sources (a layer's view of Classes/) -> -I of the real folder.

    Otherwise headers reached through the links carry the link's path, which the header filter
    and the renaming do not see as project files."""
    if not arg.startswith("-I") or not os.path.isdir(arg[2:]):
        return arg
    entries = [os.path.join(arg[2:], e) for e in os.listdir(arg[2:])]
    if not entries or not all(os.path.islink(e) and os.path.isdir(e) for e in entries):
        return arg
    parents = {os.path.dirname(os.path.realpath(e)) for e in entries}
    if OTHER_SOURCES:
        parents = {p.replace(OTHER_SOURCES.rstrip(os.sep), ROOT) for p in parents}
    return "-I" + parents.pop() if len(parents) == 1 else arg



def build_pch(header, command, folder):
    """Builds a clang PCH of one GCC precompiled-header list, with that list's own flags."""
    name = os.path.basename(os.path.dirname(header)).replace(".dir", "")
    target = os.path.join(folder, name + ".pch")
    args = [a for a in clang_arguments(command, lambda _: "") if a not in ("-include-pch", "", "-x", "c++-header")]
    subprocess.run(["clang++", *args, "-x", "c++-header", header, "-o", target], check=True)
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--fix", nargs="*", metavar="FOLDER", help="rename names declared under these folders")
    parser.add_argument("--units", nargs="*", metavar="FOLDER", help="scan only the units under these folders")
    parser.add_argument("--fixes", metavar="FOLDER", help="keep the exported fixes here (default: a temporary folder)")
    parser.add_argument("--reuse", action="store_true", help="rename from the fixes of an earlier scan, no new scan")
    parser.add_argument("--base", metavar="COMMIT",
                        help="the commit the kept fixes were scanned at: each file is renamed from its text there, so "
                        "renames can be applied in steps (list every folder renamed so far)")
    parser.add_argument("--sources-of", metavar="FOLDER",
                        help="the build folder's own sources, when they are another checkout than this script's "
                        "(e.g. a clean worktree at the commit to scan)")
    parser.add_argument("-j", type=int, default=3)
    options = parser.parse_args()

    with open(os.path.join(options.build, "compile_commands.json")) as f:
        database = json.load(f)
    if options.sources_of:
        build = os.path.realpath(options.build) + os.sep
        other = os.path.realpath(options.sources_of) + os.sep
        global OTHER_SOURCES
        OTHER_SOURCES = other
        placeholder = "\0build\0"
        for entry in database:
            for key in ("file", "command"):
                entry[key] = entry[key].replace(build, placeholder).replace(other, ROOT + os.sep).replace(
                    placeholder, build)
    work = options.fixes or tempfile.mkdtemp(prefix="naming-scan-")
    os.makedirs(work, exist_ok=True)
    if options.reuse:
        keep = selection(options.fix or [])
        rename(work, keep, options.base)
        return 0
    pch_headers = {}
    units = []
    for entry in database:
        path = entry["file"]
        if path.endswith("cmake_pch.hxx.cxx"):
            header = re.search(r"-include (\S+cmake_pch\.hxx)", entry["command"]).group(1)
            pch_headers[header] = entry["command"]
            continue
        if not path.startswith(ROOT + os.sep) or os.path.relpath(path, ROOT).split(os.sep)[0] not in PACKAGES:
            continue
        if options.units and not any(path.startswith(os.path.join(ROOT, u.rstrip("/")) + os.sep) for u in options.units):
            continue
        units.append(entry)

    pchs = {header: build_pch(header, command, work) for header, command in pch_headers.items()}
    project = "^" + re.escape(ROOT) + "/(" + "|".join(PACKAGES) + ")/"
    config = os.path.join(ROOT, "scripts", "naming.clang-tidy")

    def tidy(index_entry):
        index, entry = index_entry
        args = clang_arguments(entry["command"], lambda h: pchs[h])
        command = ["clang-tidy", "--quiet", "--config-file=" + config, "--header-filter=" + project, entry["file"]]
        if options.fix is not None:
            command.insert(1, "--export-fixes=" + os.path.join(work, "%d.yaml" % index))
        # clang-tidy's own arguments after --; the unit's file stays in the list clang-tidy parses.
        command += ["--", *[a for a in args if a != entry["file"]], "-Wno-unknown-warning-option"]
        result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
        return result.stdout

    found = {}
    with ThreadPoolExecutor(options.j) as pool:
        for output in pool.map(tidy, enumerate(units)):
            for line in output.splitlines():
                match = WARNING.match(line)
                if match and not any(re.match(pattern, match.group(5)) for pattern in ignored()):
                    path, row, column, kind, name = match.groups()
                    found[(os.path.realpath(path), int(row), int(column))] = (kind, name)

    counts = collections.Counter(package_of(path) for (path, _, _) in found)
    for package in sorted(counts):
        print("%-22s %d" % (package, counts[package]))
    print("%-22s %d" % ("total", sum(counts.values())))
    if options.list:
        for (path, row, column), (kind, name) in sorted(found.items()):
            print("%s:%d: %s %s" % (os.path.relpath(path, ROOT), row, kind, name))

    if options.fix:
        keep = selection(options.fix)
        rename(work, keep, options.base)
    return 0


def new_name(kind, name, suggestion):
    """name_ for data members, kName for constants; clang-tidy's suggestion for anything else."""
    if kind.endswith("member"):
        base = name[2:] if name.startswith("m_") else name
        if re.match(r"^m[A-Z][a-z]", base):
            base = base[1].lower() + base[2:]
        base = base.strip("_")
        return base + "_" if re.match(r"^[a-z][A-Za-z0-9]*$", base) else suggestion
    if re.match(r"^[a-z][A-Za-z0-9]*$", name):
        return "k" + name[0].upper() + name[1:]
    return suggestion


def selection(arguments):
    """(path prefix, kind pattern) per FOLDER or FOLDER=KIND argument; KIND matches e.g. 'constant'."""
    keep = []
    for argument in arguments:
        folder, _, kind = argument.partition("=")
        prefix = os.path.join(ROOT, folder.rstrip("/")) + (os.sep if os.path.isdir(folder) else "")
        keep.append((prefix, kind or "."))
    return keep


def ignored():
    """The config's IgnoredRegexp patterns (so fixes of an older scan honour them too)."""
    with open(os.path.join(ROOT, "scripts", "naming.clang-tidy")) as f:
        return re.findall(r"IgnoredRegexp, value: '([^']+)'", f.read())


def rename(folder, keep, base):
    """Applies the exported fixes of the names declared under keep, each edit once."""
    import yaml

    edits = set()
    for file_name in os.listdir(folder):
        if not file_name.endswith(".yaml"):
            continue
        with open(os.path.join(folder, file_name)) as f:
            document = yaml.safe_load(f) or {}
        for diagnostic in document.get("Diagnostics") or []:
            message = diagnostic["DiagnosticMessage"]
            match = re.match(r"invalid case style for ([a-z ]+) '([^']+)'", message["Message"])
            if not match or not message["Replacements"]:
                continue
            kind, name = match.groups()
            if not any(message["FilePath"].startswith(prefix) and re.search(pattern, kind) for prefix, pattern in keep):
                continue
            if any(re.match(pattern, name) for pattern in ignored()):
                continue
            for replacement in message["Replacements"]:
                text = new_name(kind, name, replacement["ReplacementText"])
                edits.add((replacement["FilePath"], replacement["Offset"], replacement["Length"], name, text))
    by_file = collections.defaultdict(list)
    for path, offset, length, name, text in edits:
        by_file[path].append((offset, length, name, text))
    for path, file_edits in sorted(by_file.items()):
        if base:
            data = subprocess.run(["git", "show", "%s:%s" % (base, os.path.relpath(path, ROOT))], cwd=ROOT,
                                  capture_output=True, check=True).stdout
        else:
            with open(path, "rb") as f:
                data = f.read()
        end = len(data) + 1
        for offset, length, name, text in sorted(file_edits, reverse=True):
            if offset + length > end or data[offset:offset + length] != name.encode():
                print("skipped %s:%d: expected %s, found %r" % (path, offset, name, data[offset:offset + length]))
                continue
            data = data[:offset] + text.encode() + data[offset + length:]
            end = offset
        with open(path, "wb") as f:
            f.write(data)
        print("renamed %d in %s" % (len(file_edits), os.path.relpath(path, ROOT)))


if __name__ == "__main__":
    sys.exit(main())
