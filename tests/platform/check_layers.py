#!/usr/bin/env python3
"""Fails when a file of the platform reaches a layer above its own.

The platform is built in layers, each looking only down: core, streaming (form files, which use
only the core), loop, graphics, controls, backends (which show controls and report to the loop's
sink, never knowing the application), forms, and on top the modules' entries that packages'
module tables name. A file belongs to the layer of its folder: platform/src/<layer>/, or
platform/include/<layer>/vcl/ for a public header, which must be its module's layer. It may
include the headers of its own layer and of the layers below, and name the namespaces of those
layers, nothing above; and platform/CMakeLists.txt declares the layers in this order.

The build itself refuses an include of a public header above: each layer's library sees only
its own headers and those below, and each header asks for its layer. This check says so too,
also for the layers' own files under src/, and finds what the compiler cannot see: a name of a
namespace above, a header in another layer's folder, a build that declares another order.

    check_layers.py PLATFORM_DIR
"""
import pathlib
import re
import sys

LAYERS = ["core", "streaming", "loop", "graphics", "controls", "backends", "forms", "modules"]

# The public headers, by module.
HEADER_LAYER = {
    "System": "core", "SysUtils": "core", "TypInfo": "core", "Classes": "core",
    "Packages": "core", "Types": "core", "ByteReader": "core",
    "Streaming": "streaming",
    "EventLoop": "loop",
    "Graphics": "graphics",
    "Controls": "controls", "StdCtrls": "controls", "ExtCtrls": "controls",
    "Buttons": "controls", "Tabs": "controls", "Grids": "controls", "Menus": "controls",
    "Backends": "backends", "Win32Backend": "backends", "X11Backend": "backends",
    "Forms": "forms",
    "ModuleEntries": "modules",
}

# The namespaces that code names, by layer: each module's own, but for the headers that add to
# another module's namespace; Platform holds the core's help with the system, and the module
# entries open the namespaces of modules that have nothing else.
HEADERS_OF_OTHER_NAMESPACES = {"Packages", "ByteReader", "Win32Backend", "X11Backend", "ModuleEntries"}
NAMESPACE_LAYER = {
    **{name: layer for name, layer in HEADER_LAYER.items()
       if name not in HEADERS_OF_OTHER_NAMESPACES},
    "Platform": "core",
    "ActiveX": "modules", "Consts": "modules", "Printers": "modules",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])', re.M)
DECLARED_LAYER = re.compile(r"^vcl30_layer\((\w+)", re.M)
NAMESPACE_USE = re.compile(r"\b(" + "|".join(NAMESPACE_LAYER) + r")::")
NAMESPACE_OPEN = re.compile(r"\bnamespace\s+(" + "|".join(NAMESPACE_LAYER) + r")\b")


def rank(layer):
    return LAYERS.index(layer)


def layer_of_file(path, platform):
    relative = path.relative_to(platform)
    if relative.parts[0] in ("src", "include") and len(relative.parts) > 2:
        return relative.parts[1]
    return None


def layer_of_include(name):
    """The layer of an included header however its path is spelled, None for one of no layer's
    folder (the system's, a neighbour's)."""
    match = re.search(r"(?:^|/)vcl/(\w+)\.hpp$", name)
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
        if path.relative_to(platform).parts[0] == "include":
            module_layer = HEADER_LAYER.get(path.stem)
            if module_layer is None:
                found.append(f"{path}: a header of no module")
            elif module_layer != own:
                found.append(f"{path}: a header of the {module_layer} layer in the {own} folder")
        text = path.read_text()
        for name in INCLUDE.findall(text):
            target = layer_of_include(name[1:-1])
            if target == "unknown":
                found.append(f"{path}: includes {name}, a header of no layer")
            elif target is not None and rank(target) > rank(own):
                found.append(f"{path} ({own}) includes {name} ({target})")
        code = code_only(text)
        for name in sorted(set(NAMESPACE_USE.findall(code)) | set(NAMESPACE_OPEN.findall(code))):
            target = NAMESPACE_LAYER[name]
            if rank(target) > rank(own):
                found.append(f"{path} ({own}) names {name} ({target})")
    build = platform / "CMakeLists.txt"
    if build.exists():
        declared = DECLARED_LAYER.findall(build.read_text())
        if declared != LAYERS:
            found.append(f"{build} declares the layers as " + ", ".join(declared))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = problems(pathlib.Path(sys.argv[1]).resolve())
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} breach(es) of the layers; layers from the bottom: "
              + ", ".join(LAYERS))
        sys.exit(1)
    print("every file of the platform looks only down")


if __name__ == "__main__":
    main()
