"""Zips a folder so that the same files give the same bytes: entries in
sorted order, each dated SOURCE_DATE_EPOCH (default 1980-01-01, the first
date a zip can hold) with fixed permissions and no owner or access times
(tools/windows/make_folder.py). The entries are the folder's name/...
"""

import os
import time
import zipfile
from pathlib import Path


def entry_date():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        return (1980, 1, 1, 0, 0, 0)
    return time.gmtime(max(int(epoch), 315532800))[:6]


def zip_folder(folder, target):
    folder = Path(folder)
    files = sorted(p for p in folder.rglob("*") if p.is_file())
    date = entry_date()
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in files:
            name = (Path(folder.name) / path.relative_to(folder)).as_posix()
            info = zipfile.ZipInfo(name, date)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, path.read_bytes())
