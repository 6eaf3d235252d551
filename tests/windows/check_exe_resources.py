"""Reads the resources of a built lapwire.exe, as Explorer and Windows would, and checks them.

    /usr/bin/python3 check_exe_resources.py LAPWIRE.EXE VERSION PUBLISHER ICON.PNG

The icon group must offer every size from 16 to 256 pixels, each image present, the 256-pixel one
being the shipped app icon ICON.PNG byte for byte (both are drawn by tools/draw_images); the version
resource must name the program and carry VERSION in its numbers and its strings; the manifest must
ask for the user's own rights, name Windows 7 to 11, declare the per-monitor DPI awareness (v2)
Qt sets, long paths and the common controls of version 6. Prints every fault and fails on any.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

exe, version, publisher, shipped_icon = sys.argv[1:5]
faults = []


def check(condition, message):
    if not condition:
        faults.append(message)


pe = pefile.PE(exe)
check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
      "not a Windows GUI program")

resources = {}
directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
for kind in directory.entries if directory else []:
    for name in kind.directory.entries:
        for language in name.directory.entries:
            data = language.data.struct
            resources[(kind.id, name.id)] = pe.get_data(data.OffsetToData, data.Size)

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

# The icon group: GRPICONDIR, then one 14-byte entry per image naming its RT_ICON resource.
groups = [data for (kind, _), data in resources.items() if kind == RT_GROUP_ICON]
check(len(groups) == 1, f"{len(groups)} icon groups instead of one")
sizes = set()
for group in groups:
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    for i in range(count):
        width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = width or 256
        check(width == height, f"icon entry {i} is not square")
        check(bits == 32, f"the {side}-pixel icon has {bits} bits a pixel, not 32")
        check((RT_ICON, icon_id) in resources, f"the {side}-pixel icon's image {icon_id} is missing")
        if side == 256 and (RT_ICON, icon_id) in resources:
            with open(shipped_icon, "rb") as png:
                check(resources[(RT_ICON, icon_id)] == png.read(),
                      f"the 256-pixel icon is not {shipped_icon}: run tools/draw_images again")
        sizes.add(side)
for side in (16, 20, 24, 32, 40, 48, 64, 128, 256):
    check(side in sizes, f"no {side}-pixel icon (the group has {sorted(sizes)})")

# The version resource: the numbers and the strings of the Properties window.
check((RT_VERSION, 1) in resources, "no version resource")
numbers = [int(part) for part in version.split(".")]
numbers += [0] * (4 - len(numbers))
fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
if fixed:
    file_version = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                    fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
    product_version = [fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
                       fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF]
    check(file_version == numbers, f"file version numbers {file_version}, not {numbers}")
    check(product_version == numbers, f"product version numbers {product_version}, not {numbers}")
strings = {}
for info in pe.FileInfo[0] if getattr(pe, "FileInfo", None) else []:
    for table in getattr(info, "StringTable", []):
        strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
expected = {
    "ProductName": "Lapwire",
    "FileVersion": version,
    "ProductVersion": version,
    "OriginalFilename": "lapwire.exe",
    "InternalName": "lapwire",
    "CompanyName": publisher,
}
for key, value in expected.items():
    check(strings.get(key) == value, f"{key} is {strings.get(key)!r}, not {value!r}")
check("Lapwire" in strings.get("FileDescription", ""), "FileDescription does not name Lapwire")
check(publisher in strings.get("LegalCopyright", "") and "Copyright" in strings.get("LegalCopyright", ""),
      f"LegalCopyright {strings.get('LegalCopyright')!r} does not name {publisher}")

# The manifest, read as XML by namespace.
manifest = resources.get((RT_MANIFEST, 1))
check(manifest is not None, "no application manifest (resource 24, id 1)")
if manifest is not None:
    root = ElementTree.fromstring(manifest)
    v1, v3 = "urn:schemas-microsoft-com:asm.v1", "urn:schemas-microsoft-com:asm.v3"
    compatibility = "urn:schemas-microsoft-com:compatibility.v1"
    ws2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
    ws2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

    levels = [e.get("level") for e in root.iter(f"{{{v3}}}requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"requestedExecutionLevel {levels}, not asInvoker")
    systems = {e.get("Id").lower() for e in root.iter(f"{{{compatibility}}}supportedOS")}
    for name, guid in (("7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"), ("8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"),
                       ("8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78"),
                       ("10 and 11", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")):
        check("{" + guid + "}" in systems, f"Windows {name} is not among the supported systems")

    def setting(namespace, name):
        return [(e.text or "").strip() for e in root.iter(f"{{{namespace}}}{name}")]

    check(setting(ws2005, "dpiAware") == ["true/pm"], f"dpiAware {setting(ws2005, 'dpiAware')}")
    check(setting(ws2016, "dpiAwareness") == ["PerMonitorV2"], f"dpiAwareness {setting(ws2016, 'dpiAwareness')}")
    check(setting(ws2016, "longPathAware") == ["true"], f"longPathAware {setting(ws2016, 'longPathAware')}")
    controls = [e for e in root.iter(f"{{{v1}}}assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("processorArchitecture") in ("amd64", "*"),
          "no dependency on the common controls 6.0.0.0")
    identity = [e for e in root.findall(f"{{{v1}}}assemblyIdentity")]
    check(len(identity) == 1 and identity[0].get("version") == ".".join(map(str, numbers)),
          "the manifest's own identity does not carry the version")

for fault in faults:
    print("FAIL:", fault)
if faults:
    sys.exit(1)
print(f"{exe}: icon {sorted(sizes)} pixels, version {version} ({strings.get('ProductName')}, "
      f"{strings.get('CompanyName')}), manifest asInvoker, Windows 7-11, PerMonitorV2, long paths, controls 6")
