#!/usr/bin/env python3
"""Fails when a file of the platform reaches a layer above its own.

The platform is built in layers, each looking only down: core, loop, graphics, controls, backends
(which show controls and report to the loop's sink, never knowing the application), forms,
streaming, and on top the modules' entries that packages' module tables name. A file belongs to
the layer of its folder (platform/src/<layer>/) or, for a
public header, to the layer of its module. It may include the headers of its own layer and of
the layers below, and name the namespaces of those layers, nothing above.

    check_layers.py PLATFORM_DIR
"""
import pathlib
import re
import sys

LAYERS = ["core", "loop", "graphics", "controls", "backends", "forms", "streaming", "modules"]

# The public headers, by module.
HEADER_LAYER = {
    "System": "core", "SysUtils": "core", "TypInfo": "core", "Classes": "core",
    "Packages": "core", "Types": "core", "ByteReader": "core",
    "EventLoop": "loop",
    "Graphics": "graphics",
    "Controls": "controls", "StdCtrls": "controls", "ExtCtrls": "controls",
    "Buttons": "controls", "Tabs": "controls", "Grids": "controls",
    "Forms": "forms",
    "Streaming": "streaming",
    "Backends": "backends", "Win32Backend": "backends",
    "ModuleEntries": "modules",
}

# The namespaces that code names, by layer: each module's own, but for the headers that add to
# another module's namespace; Platform holds the core's help with the system, and the module
# entries open the namespaces of modules that have nothing else.
HEADERS_OF_OTHER_NAMESPACES = {"Packages", "ByteReader", "Win32Backend", "ModuleEntries"}
NAMESPACE_LAYER = {
    **{name: layer for name, layer in HEADER_LAYER.items()
       if name not in HEADERS_OF_OTHER_NAMESPACES},
    "Platform": "core",
    "ActiveX": "modules", "Consts": "modules", "Printers": "modules", "Menus": "modules",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NAMESPACE_USE = re.compile(r"\b(" + "|".join(NAMESPACE_LAYER) + r")::")
NAMESPACE_OPEN = re.compile(r"\bnamespace\s+(" + "|".join(NAMESPACE_LAYER) + r")\b")


def rank(layer):
    return LAYERS.index(layer)


def layer_of_file(path, platform):
    relative = path.relative_to(platform)
    if relative.parts[0] == "src":
        return relative.parts[1]
    if relative.parts[:2] == ("include", "vcl"):
        return HEADER_LAYER.get(path.stem)
    return None


def layer_of_include(name):
    match = re.fullmatch(r"vcl/(\w+)\.hpp", name)
    if match:
        return HEADER_LAYER.get(match.group(1), "unknown")
    first = name.split("/")[0]
    return first if first in LAYERS else None


def code_only(text):
    """The text without comments and string literals, where names do not count."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def problems(platform):
    found = []
    files = sorted(p for p in platform.rglob("*") if p.suffix in (".hpp", ".cpp", ".c"))
    for path in files:
        own = layer_of_file(path, platform)
        if own is None:
            continue
        if own not in LAYERS:
            found.append(f"{path}: in no layer ({own})")
            continue
        text = path.read_text()
        for name in INCLUDE.findall(text):
            target = layer_of_include(name)
            if target == "unknown":
                found.append(f"{path}: includes {name}, a header of no layer")
            elif target is not None and rank(target) > rank(own):
                found.append(f"{path} ({own}) includes {name} ({target})")
        code = code_only(text)
        for name in sorted(set(NAMESPACE_USE.findall(code)) | set(NAMESPACE_OPEN.findall(code))):
            target = NAMESPACE_LAYER[name]
            if rank(target) > rank(own):
                found.append(f"{path} ({own}) names {name} ({target})")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = problems(pathlib.Path(sys.argv[1]).resolve())
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} reach(es) above their own layer; layers from the bottom: "
              + ", ".join(LAYERS))
        sys.exit(1)
    print("every file of the platform looks only down")


if __name__ == "__main__":
    main()
