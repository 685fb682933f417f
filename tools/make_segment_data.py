#!/usr/bin/env python3
"""Builds the segment data the program directory needs from libphonenumber: sms.db, sms.dat and
their licence notice.

    python3 tools/make_segment_data.py --cli PATH/TO/tessary-cli OUTDIR
    python3 tools/make_segment_data.py --table FILE

Source: libphonenumber's Chinese geocoding data for +86, as Debian packages it in
python3-phonenumbers. This script only reads that data: every seven-digit segment of the blocks
of engine/numbering-plan.txt that the data places becomes one line of a table
(num,province,city,carrier: the place as the data writes it, "广东省深圳市", in the province
column, the allocation table's carrier), and `tessary-cli segments build` turns the table into
sms.db and sms.dat, as it does a vendor's table. The naming and outline rules (short names, the
four municipalities, prefectures, clashes) and the choice of segments live there alone
(services/SegmentTableBuilder). With --table the script writes the table and stops.

numbering-plan-check.txt lists where libphonenumber's metadata and carrier data disagree with
the allocation table, which wins, against the differences pinned in
tools/numbering-plan-pinned.txt. A change of Debian's data is reported there and in a note on
standard output; it never fails the build.

Every file is written under a temporary name and renamed when complete, so an interrupted run
leaves no partial file behind.
"""

import csv
import datetime
import io
import os
import re
import subprocess
import sys
import time

SYSTEM_PYTHON = "/usr/bin/python3"
DEBIAN_COPYRIGHT = "/usr/share/doc/python3-phonenumbers/copyright"
APACHE_LICENSE = "/usr/share/common-licenses/Apache-2.0"

# The blocks in service today, their carriers and services (the "现行规则" plan). Every segment
# of them that the data places goes into the table; which of them the segment data keeps (the
# valid blocks, and the classic pattern's) is the builder's decision.
PLAN_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine",
                         "numbering-plan.txt")
PINNED_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "numbering-plan-pinned.txt")
VALID_SERVICES = ("mobile", "data", "virtual")
SEGMENT_DIGITS = 7

CARRIERS = {"移动": "中国移动", "联通": "中国联通", "电信": "中国电信", "广电": "中国广电",
            "CBN": "中国广电"}


def load_plan(path):
    """[(block, carrier, service)] from the numbering plan file."""
    blocks = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 3 or not re.fullmatch(r"1\d{2,3}", fields[0]):
                sys.exit("make_segment_data: %s:%d: malformed line" % (path, number))
            blocks.append((fields[0], "中国" + fields[1], fields[2]))
    return blocks


def load_phonenumbers():
    try:
        import phonenumbers
        from phonenumbers.carrierdata import CARRIER_DATA
        from phonenumbers.geodata import GEOCODE_DATA
    except ImportError:
        # The Debian package installs into the system interpreter's path only; a version
        # manager's python3 earlier in PATH does not see it.
        if (os.path.exists(SYSTEM_PYTHON) and not os.environ.get("SEGMENT_DATA_REEXEC")
                and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)):
            os.environ["SEGMENT_DATA_REEXEC"] = "1"
            sys.stdout.flush()
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        sys.exit("make_segment_data: the phonenumbers module is missing; "
                 "install the Debian package python3-phonenumbers")
    return phonenumbers.__version__, GEOCODE_DATA, CARRIER_DATA


def check_granularity(data, what, prefixes):
    """Fails when the data splits a segment, since a row can only name one place per segment."""
    longest = 2 + SEGMENT_DIGITS
    finer = sorted(k for k in data if len(k) > longest and k[2:5] in prefixes and k[:2] == "86")
    if finer:
        sys.exit("make_segment_data: %s data is keyed below the segment (e.g. +%s); "
                 "a segment would have more than one value" % (what, finer[0]))


def longest_prefix(data, segment):
    """The Chinese text of the longest key that begins the segment, as libphonenumber looks it
    up for any number of that segment; None when no key matches or the key has no Chinese."""
    key = "86" + segment
    for length in range(len(key), 2, -1):
        entry = data.get(key[:length])
        if entry is not None:
            return entry.get("zh") or None
    return None


def normalise_carrier(name):
    if not name:
        return ""
    for key, full in CARRIERS.items():
        if key in name:
            return full
    return name


def segments_of(block):
    rest = SEGMENT_DIGITS - len(block)
    return ["%s%0*d" % (block, rest, n) for n in range(10 ** rest)]


def cross_check(plan, carriers):
    """Where libphonenumber's metadata and carrier data disagree with the allocation table:
    a line per block, sorted. The allocation table wins."""
    import phonenumbers
    differences = []
    for block, carrier, service in plan:
        sample = block + "0" * (11 - len(block))
        number = phonenumbers.parse("+86" + sample)
        kind = phonenumbers.number_type(number)
        mobile = phonenumbers.is_valid_number(number) and kind in (
            phonenumbers.PhoneNumberType.MOBILE, phonenumbers.PhoneNumberType.FIXED_LINE_OR_MOBILE)
        valid = service in VALID_SERVICES
        if mobile != valid:
            differences.append("%s %s %s: libphonenumber %s" % (
                block, carrier, service, "takes it for a mobile number" if mobile
                else "rejects it"))
        # The carrier data names a carrier per prefix; the block's own (or its first
        # segment's) entry stands for the block.
        named = normalise_carrier(longest_prefix(carriers, segments_of(block)[0]))
        if valid and named and named != carrier:
            differences.append("%s %s %s: libphonenumber says %s" % (block, carrier, service,
                                                                     named))
    return sorted(differences)


def load_pinned(path):
    """The pinned differences: the lines of the file that are neither empty nor comments."""
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def compare_pinned(differences, pinned):
    """[(mark, difference)] sorted by difference: "=" found and pinned, "+" found and not
    pinned, "-" pinned and no longer found."""
    found, expected = set(differences), set(pinned)
    entries = [("=" if d in expected else "+", d) for d in found]
    entries += [("-", d) for d in expected - found]
    return sorted(entries, key=lambda entry: (entry[1], entry[0]))


def check_report(version, entries):
    changed = any(mark != "=" for mark, _ in entries)
    lines = [
        "# The numbering plan (engine/numbering-plan.txt) against libphonenumber: where its",
        "# metadata or carrier data sees a block otherwise. The allocation table wins; nothing",
        "# here changes the segment data. The expected differences are pinned in",
        "# tools/numbering-plan-pinned.txt: \"=\" found and pinned, \"+\" found and not",
        "# pinned (new in the data), \"-\" pinned and no longer found.",
        "phonenumbers: %s" % version,
        "status: %s" % ("changed" if changed else "as pinned"),
    ]
    lines += ["%s %s" % entry for entry in entries]
    return "".join(line + "\n" for line in lines).encode("utf-8")


def notice_text(version):
    parts = [
        "sms.db and sms.dat are generated from the geocoding and carrier data of libphonenumber\n"
        "for the +86 mobile prefixes, as distributed by Debian in the package\n"
        "python3-phonenumbers %s (the Python port of libphonenumber): the data is\n"
        "rearranged into one row per seven-digit segment and its place names are shortened.\n"
        "That data is licensed under the Apache License, Version 2.0; its copyright notice\n"
        "and the licence text follow.\n" % version,
    ]
    if not os.path.exists(DEBIAN_COPYRIGHT):
        sys.exit("make_segment_data: %s is missing; the data cannot ship without its notice"
                 % DEBIAN_COPYRIGHT)
    with open(DEBIAN_COPYRIGHT, encoding="utf-8") as f:
        parts.append(f.read())
    if os.path.exists(APACHE_LICENSE):
        with open(APACHE_LICENSE, encoding="utf-8") as f:
            parts.append(f.read())
    separator = "\n" + "-" * 78 + "\n\n"
    return separator.join(p.rstrip("\n") + "\n" for p in parts).encode("utf-8")


def table_rows(geocode, plan):
    """(rows, unplaced): a row (num, place, "", carrier) for every segment of the plan's blocks
    that the data places, the place as the data writes it, the allocation's carrier."""
    rows = []
    unplaced = 0
    for block, carrier, _ in plan:
        for segment in segments_of(block):
            description = longest_prefix(geocode, segment)
            if description is None:
                unplaced += 1
                continue
            rows.append((segment, description, "", carrier))
    return rows, unplaced


def table_bytes(rows):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(("num", "province", "city", "carrier"))
    writer.writerows(rows)
    return out.getvalue().encode("utf-8")


def data_date():
    """The day Debian's data was made: its files carry the package's date, so a build of the
    same package always names the same day."""
    import phonenumbers.geodata
    stamp = os.path.getmtime(phonenumbers.geodata.__file__)
    return datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc).strftime("%Y-%m-%d")


def write_replacing(path, content):
    temp = os.path.join(os.path.dirname(path) or ".", ".%s.tmp" % os.path.basename(path))
    try:
        with open(temp, "wb") as f:
            f.write(content)
        os.replace(temp, path)
    finally:
        if os.path.exists(temp):
            os.remove(temp)


def usage():
    sys.exit("usage: make_segment_data.py --cli TESSARY_CLI OUTDIR\n"
             "       make_segment_data.py --table FILE")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--table":
        table_only, target = True, args[1]
    elif len(args) == 3 and args[0] == "--cli":
        table_only, cli, target = False, args[1], args[2]
    else:
        usage()
    started = time.monotonic()

    version, geocode, carriers = load_phonenumbers()
    plan = load_plan(PLAN_FILE)
    check_granularity(geocode, "geocoding", {block[:3] for block, _, _ in plan})
    rows, unplaced = table_rows(geocode, plan)
    table = table_bytes(rows)
    if table_only:
        write_replacing(target, table)
        print("segment table (phonenumbers %s): %d segments placed, %d without a place"
              % (version, len(rows), unplaced))
        return

    outdir = target
    os.makedirs(outdir, exist_ok=True)
    differences = cross_check(plan, carriers)
    entries = compare_pinned(differences, load_pinned(PINNED_FILE))
    notice = notice_text(version)
    table_path = os.path.join(outdir, "segments-libphonenumber.csv")
    write_replacing(table_path, table)
    # The builder checks the rows, names the places and writes sms.db and sms.dat.
    built = subprocess.run([cli, "segments", "build", "--from", table_path, "--to", outdir,
                            "--source", "libphonenumber (python3-phonenumbers %s)" % version,
                            "--date", data_date()])
    if built.returncode != 0:
        # The table stays for a look at the lines reported.
        sys.exit("make_segment_data: tessary-cli segments build failed (exit status %d) on %s"
                 % (built.returncode, table_path))
    os.remove(table_path)
    write_replacing(os.path.join(outdir, "sms-data-NOTICE.txt"), notice)
    write_replacing(os.path.join(outdir, "numbering-plan-check.txt"),
                    check_report(version, entries))

    print("segment data (phonenumbers %s): %d segments of the plan's blocks placed, %d without "
          "a place; %.1f s" % (version, len(rows), unplaced, time.monotonic() - started))
    changes = [entry for entry in entries if entry[0] != "="]
    if not changes:
        print("numbering plan against libphonenumber: %d differences, as pinned "
              "(the allocation table wins)" % len(differences))
        return
    # Debian updated its data: worth a maintainer's look, not a reason to stop a user's build.
    new = sum(1 for mark, _ in changes if mark == "+")
    print("NOTE: libphonenumber's data (phonenumbers %s) no longer agrees with the pinned "
          "numbering-plan check: %d new, %d gone. The segment data is built all the same; the "
          "allocation table wins." % (version, new, len(changes) - new))
    for mark, line in changes:
        print("  %s %s" % (mark, line))
    print("  Review engine/numbering-plan.txt, then pin what stays in "
          "tools/numbering-plan-pinned.txt (report: %s)"
          % os.path.join(outdir, "numbering-plan-check.txt"))


if __name__ == "__main__":
    main()
