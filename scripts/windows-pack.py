#!/usr/bin/env python3
"""Makes a full release package of an installed Windows copy and the feed index beside it.

    windows-pack.py <installed root> <feed folder>

<installed root> is a layout from windows_deploy (scripts/windows-deploy.sh): Update.exe and
current/ with its sq.version. Writes <feed folder>/{id}-{version}-full.nupkg in the shape the
packer of the update feed makes (the manifest as {id}.nuspec and again as lib/app/sq.version,
current/ as lib/app/, the updater as lib/app/Squirrel.exe, the OPC files; deflate, time stamps
fixed to 1980-01-01), then rewrites <feed folder>/releases.win.json from every full package there
(compact, versions descending, hashes in upper case)."""
import hashlib
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
CONTENT_TYPES = ('<?xml version="1.0" encoding="utf-8"?><Types xmlns="http://schemas.openxmlformats.org/package/'
                 '2006/content-types"><Default Extension="nuspec" ContentType="application/octet" />'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />'
                 '<Default Extension="psmdcp" ContentType="application/vnd.openxmlformats-package.core-properties+xml" />'
                 '<Override PartName="/lib/app/sq.version" ContentType="application/octet" /></Types>')


def manifest_fields(text):
    """The manifest's metadata, by local element name."""
    root = ElementTree.fromstring(text)
    metadata = next(element for element in root if element.tag.rsplit("}", 1)[-1] == "metadata")
    return {element.tag.rsplit("}", 1)[-1]: (element.text or "").strip() for element in metadata}


def relationships(package_id):
    return ('<?xml version="1.0" encoding="utf-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" '
            f'Target="/{package_id}.nuspec" Id="R1" /></Relationships>')


def add(archive, name, data):
    entry = zipfile.ZipInfo(name, FIXED_TIME)
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.external_attr = 0o644 << 16
    archive.writestr(entry, data)


def write_package(root, feed):
    current = os.path.join(root, "current")
    with open(os.path.join(current, "sq.version"), "rb") as manifest_file:
        manifest = manifest_file.read()
    fields = manifest_fields(manifest)
    package_id, version = fields["id"], fields["version"]
    target = os.path.join(feed, f"{package_id}-{version}-full.nupkg")
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        add(archive, "[Content_Types].xml", CONTENT_TYPES)
        add(archive, "_rels/.rels", relationships(package_id))
        add(archive, f"{package_id}.nuspec", manifest)
        for folder, folders, files in os.walk(current):
            folders.sort()
            for name in sorted(files):
                path = os.path.join(folder, name)
                inside = os.path.relpath(path, current).replace(os.sep, "/")
                with open(path, "rb") as content:
                    add(archive, "lib/app/" + inside, content.read())
        with open(os.path.join(root, "Update.exe"), "rb") as updater:
            add(archive, "lib/app/Squirrel.exe", updater.read())
    os.replace(partial, target)
    return target


def version_key(text):
    """Order of strict SemVer texts: numbers, then a release above its prereleases, labels in turn."""
    core, _, prerelease = text.split("+", 1)[0].partition("-")
    numbers = tuple(int(part) for part in core.split("."))
    if not prerelease:
        return numbers, (1,)
    labels = tuple((0, int(label), "") if label.isdigit() else (1, 0, label.lower()) for label in prerelease.split("."))
    return numbers, (0, labels)


def asset_of(path):
    with zipfile.ZipFile(path) as archive:
        nuspec = next(name for name in archive.namelist() if "/" not in name and name.endswith(".nuspec"))
        fields = manifest_fields(archive.read(nuspec))
    with open(path, "rb") as package:
        data = package.read()
    return {"PackageId": fields["id"], "Version": fields["version"], "Type": "Full",
            "FileName": os.path.basename(path), "SHA1": hashlib.sha1(data).hexdigest().upper(),
            "SHA256": hashlib.sha256(data).hexdigest().upper(), "Size": len(data)}


def write_index(feed):
    packages = [name for name in os.listdir(feed) if re.fullmatch(r".+-full\.nupkg", name)]
    assets = sorted((asset_of(os.path.join(feed, name)) for name in packages),
                    key=lambda asset: version_key(asset["Version"]), reverse=True)
    index = os.path.join(feed, "releases.win.json")
    with open(index + ".partial", "w", encoding="utf-8") as out:
        json.dump({"Assets": assets}, out, ensure_ascii=False, separators=(",", ":"))
    os.replace(index + ".partial", index)
    return index


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    root, feed = sys.argv[1], sys.argv[2]
    os.makedirs(feed, exist_ok=True)
    print(write_package(root, feed))
    print(write_index(feed))


if __name__ == "__main__":
    main()
