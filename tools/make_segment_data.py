#!/usr/bin/env python3
"""Builds the segment data the program directory needs: sms.db, sms.dat and their licence notice.

    python3 tools/make_segment_data.py OUTDIR

Source: libphonenumber's Chinese geocoding data for +86, as Debian packages it in
python3-phonenumbers. Every seven-digit segment of the valid blocks of engine/numbering-plan.txt
(the blocks in service today) and of the classic pattern's blocks that the data places somewhere
gets one row (num, cardtype, city, province) in sms.db, cardtype being the block's carrier by the
allocation table; sms.dat lists the provinces and, indented by four spaces, their cities, in GBK
with CR LF. numbering-plan-check.txt lists where libphonenumber's metadata and carrier data
disagree with the allocation table, which wins, against the differences pinned in
tools/numbering-plan-pinned.txt. A change of Debian's data is reported there and in a note on
standard output; it never fails the build.

Names are short and without administrative suffixes: province "广东", city "深圳". A
municipality is its own city ("北京" under "北京"); autonomous prefectures, leagues and
districts lose their suffix and ethnic names ("大理白族自治州" -> "大理", "兴安盟" -> "兴安").
A city name that another province also uses, as a city or as the province's own name, gets its
province's name in front ("海南藏族自治州" in 青海 -> "青海海南"). Provinces and the cities
within each sort by their GBK bytes, which is pinyin order for all but the rarer characters.

The output depends only on the installed data; each file is written under a temporary name and
renamed when complete, so an interrupted run leaves no partial file behind.
"""

import os
import re
import sqlite3
import sys
import time

SYSTEM_PYTHON = "/usr/bin/python3"
DEBIAN_COPYRIGHT = "/usr/share/doc/python3-phonenumbers/copyright"
APACHE_LICENSE = "/usr/share/common-licenses/Apache-2.0"

# The blocks in service today, their carriers and services (the "现行规则" plan); the segment
# data covers every valid block of it, and the classic plan's blocks are among them.
PLAN_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine",
                         "numbering-plan.txt")
PINNED_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "numbering-plan-pinned.txt")
VALID_SERVICES = ("mobile", "data", "virtual")
# The three-digit prefixes the classic valid-number pattern accepts, whose segments stay in the
# data whatever their service today (1349 is a satellite block now):
# ^13\d{9}$|^14[57]\d{8}$|^15[012356789]\d{8}$|^18[02356789]\d{8}$
CLASSIC_PREFIXES = ([str(p) for p in range(130, 140)] + ["145", "147"]
                    + ["15" + d for d in "012356789"] + ["18" + d for d in "02356789"])


def in_data(block, service):
    return service in VALID_SERVICES or block[:3] in CLASSIC_PREFIXES
SEGMENT_DIGITS = 7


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

# Province-level names as libphonenumber's descriptions begin with them, and the suffix each
# kind may carry there. Municipalities have no cities of their own in the data.
MUNICIPALITIES = ["北京", "天津", "上海", "重庆"]
AUTONOMOUS_REGIONS = {"内蒙古": "自治区", "广西": "壮族自治区", "西藏": "自治区",
                      "宁夏": "回族自治区", "新疆": "维吾尔自治区"}
PROVINCES = ["河北", "山西", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽", "福建", "江西",
             "山东", "河南", "湖北", "湖南", "广东", "海南", "四川", "贵州", "云南", "陕西",
             "甘肃", "青海", "台湾"]
SPECIAL_REGIONS = ["香港", "澳门"]

# The peoples named in the autonomous prefectures' official names. Three of them appear there
# without "族" (伊犁哈萨克, 克孜勒苏柯尔克孜, 博尔塔拉蒙古).
ETHNIC_NAMES = ["藏", "羌", "彝", "回", "蒙古", "哈萨克", "柯尔克孜", "朝鲜", "土家", "苗", "侗",
                "布依", "白", "傣", "景颇", "傈僳", "壮", "哈尼", "维吾尔", "瑶", "黎", "畲",
                "纳西", "拉祜", "佤", "锡伯", "达斡尔", "鄂温克", "鄂伦春", "满", "仡佬"]

CARRIERS = {"移动": "中国移动", "联通": "中国联通", "电信": "中国电信", "广电": "中国广电",
            "CBN": "中国广电"}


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


def strip_ethnic(name):
    changed = True
    while changed:
        changed = False
        for people in ETHNIC_NAMES:
            for tail in (people + "族", people if len(people) > 1 else None):
                if tail and name.endswith(tail) and len(name) - len(tail) >= 2:
                    name = name[:-len(tail)]
                    changed = True
                    break
            if changed:
                break
    return name


def short_city(name):
    for suffix in ("自治州", "地区", "林区", "盟", "市"):
        if name.endswith(suffix) and len(name) - len(suffix) >= 2:
            short = name[:-len(suffix)]
            return strip_ethnic(short) if suffix == "自治州" else short
    return name


def build_province_table():
    table = []
    for short in MUNICIPALITIES:
        table.append((short, ("市",), True))
    for short, suffix in AUTONOMOUS_REGIONS.items():
        table.append((short, (suffix, "自治区"), False))
    for short in PROVINCES:
        table.append((short, ("省",), False))
    for short in SPECIAL_REGIONS:
        table.append((short, ("特别行政区",), True))
    # Longest first, so that no name is taken for the beginning of a longer one.
    table.sort(key=lambda row: -len(row[0]))
    return table


def split_description(description, table):
    """(province, city) in short form, or None when the text names no province."""
    for short, suffixes, single_city in table:
        if not description.startswith(short):
            continue
        rest = description[len(short):]
        for suffix in suffixes:
            if rest.startswith(suffix):
                rest = rest[len(suffix):]
                break
        if single_city or not rest:
            return short, short
        return short, short_city(rest)
    return None


def normalise_carrier(name):
    if not name:
        return ""
    for key, full in CARRIERS.items():
        if key in name:
            return full
    return name


def gbk_key(text):
    return text.encode("gbk")


def segments_of(block):
    rest = SEGMENT_DIGITS - len(block)
    return ["%s%0*d" % (block, rest, n) for n in range(10 ** rest)]


def collect(geocode, plan):
    """A row per segment of every valid block that the data places; the carrier is the
    allocation's."""
    table = build_province_table()
    rows = []
    unplaced = 0
    unknown = {}
    for block, carrier, service in plan:
        if not in_data(block, service):
            continue
        for segment in segments_of(block):
            description = longest_prefix(geocode, segment)
            if description is None:
                unplaced += 1
                continue
            place = split_description(description, table)
            if place is None:
                unknown[description] = unknown.get(description, 0) + 1
                continue
            rows.append([segment, carrier, place[1], place[0]])
    return rows, unplaced, unknown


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


def disambiguate(rows):
    """Prefixes the province to a city name that is not unique to one province."""
    provinces_of = {}
    for _, _, city, province in rows:
        provinces_of.setdefault(city, set()).add(province)
    province_names = {row[3] for row in rows}
    renamed = {}
    for city, provinces in provinces_of.items():
        for province in provinces:
            clash = len(provinces) > 1 or (city in province_names and city != province)
            if clash:
                renamed[(province, city)] = province + city
    if renamed:
        for row in rows:
            row[2] = renamed.get((row[3], row[2]), row[2])
        # A prefixed name could itself meet an existing one; refuse rather than merge them.
        final = {}
        for _, _, city, province in rows:
            final.setdefault(city, set()).add(province)
        clashes = sorted(c for c, p in final.items() if len(p) > 1)
        if clashes:
            sys.exit("make_segment_data: city names still shared by provinces: %s"
                     % ", ".join(clashes))
    return renamed


def outline(rows):
    cities_of = {}
    for _, _, city, province in rows:
        cities_of.setdefault(province, set()).add(city)
    lines = []
    for province in sorted(cities_of, key=gbk_key):
        lines.append(province)
        for city in sorted(cities_of[province], key=gbk_key):
            lines.append("    " + city)
    return "".join(line + "\r\n" for line in lines).encode("gbk"), len(cities_of), \
        sum(len(c) for c in cities_of.values())


def write_database(path, rows):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    try:
        db.execute("PRAGMA journal_mode=OFF")
        db.execute("PRAGMA synchronous=OFF")
        db.execute("CREATE TABLE smssegment (num TEXT, cardtype TEXT, city TEXT, province TEXT)")
        db.executemany("INSERT INTO smssegment VALUES (?, ?, ?, ?)", rows)
        db.execute("CREATE INDEX smssegment_num ON smssegment (num)")
        db.execute("CREATE INDEX smssegment_city ON smssegment (city)")
        db.commit()
    finally:
        db.close()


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


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_segment_data.py OUTDIR")
    outdir = sys.argv[1]
    started = time.monotonic()

    version, geocode, carriers = load_phonenumbers()
    plan = load_plan(PLAN_FILE)
    prefixes = {block[:3] for block, _, service in plan if in_data(block, service)}
    check_granularity(geocode, "geocoding", prefixes)

    rows, unplaced, unknown = collect(geocode, plan)
    differences = cross_check(plan, carriers)
    entries = compare_pinned(differences, load_pinned(PINNED_FILE))
    if unknown:
        sys.exit("make_segment_data: descriptions naming no known province: %s"
                 % ", ".join(sorted(unknown)))
    renamed = disambiguate(rows)
    dat, province_count, city_count = outline(rows)
    notice = notice_text(version)

    os.makedirs(outdir, exist_ok=True)
    check = check_report(version, entries)
    targets = {"sms.db": None, "sms.dat": dat, "sms-data-NOTICE.txt": notice,
               "numbering-plan-check.txt": check}
    temps = {name: os.path.join(outdir, ".%s.tmp" % name) for name in targets}
    try:
        write_database(temps["sms.db"], rows)
        for name, content in targets.items():
            if content is not None:
                with open(temps[name], "wb") as f:
                    f.write(content)
        for name in targets:
            os.replace(temps[name], os.path.join(outdir, name))
    finally:
        for temp in temps.values():
            if os.path.exists(temp):
                os.remove(temp)

    print("segment data (phonenumbers %s): %d segments, %d provinces, %d cities; "
          "segments without a place: %d; city names prefixed with their province: %d; %.1f s"
          % (version, len(rows), province_count, city_count, unplaced, len(renamed),
             time.monotonic() - started))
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
