#!/usr/bin/env bash
# Times `tessary-cli segments build` on a generated vendor table of 500,000 segments (ROWS picks
# another count), beside sqlite3 importing the same CSV into a bare table with the same two
# indexes: what a vendor would otherwise do, without a single check or the outline. The table
# comes from a fixed seed: segments of the valid blocks of engine/numbering-plan.txt, places
# from every province-level region with twelve cities each, written the way vendors write them
# (广东省, 深圳市, 中国移动 and short forms mixed), in random order.
# BUILD_DIR chooses the build folder (default: <repo>/build).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
rows=${ROWS:-500000}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessary-cli -j"$(nproc)" >/dev/null
cli="$build/bin/tessary-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

table="$work/table.csv"
python3 - "$repo/engine/numbering-plan.txt" "$rows" "$table" <<'EOF'
import random, sys
plan, rows, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(20261212)
carriers = {"移动": ["移动", "中国移动", "mobile"], "联通": ["联通", "中国联通", "unicom"],
            "电信": ["电信", "中国电信", "telecom"], "广电": ["广电", "中国广电", "broadcast"]}
blocks = []
for line in open(plan, encoding="utf-8"):
    fields = line.split()
    if len(fields) == 3 and not line.startswith("#") and fields[2] in ("mobile", "data", "virtual"):
        blocks.append((fields[0], fields[1]))
segments = []
for block, carrier in blocks:
    rest = 7 - len(block)
    segments += [("%s%0*d" % (block, rest, n), carrier) for n in range(10 ** rest)]
if rows > len(segments):
    sys.exit("at most %d segments" % len(segments))
chosen = random.sample(segments, rows)
provinces = ["河北", "山西", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽", "福建", "江西",
             "山东", "河南", "湖北", "湖南", "广东", "海南", "四川", "贵州", "云南", "陕西",
             "甘肃", "青海"]
places = [("北京市", "北京"), ("上海市", "上海"), ("天津市", "天津"), ("重庆市", "重庆")]
digits = "一二三四五六七八九十"
for province in provinces:
    for i in range(12):
        city = province + "第" + digits[i % 10] + ("甲" if i >= 10 else "") + "城"
        places.append((province + random.choice(["省", ""]), city + random.choice(["市", ""])))
with open(out, "w", encoding="utf-8", newline="\n") as f:
    f.write("num,province,city,carrier\n")
    for segment, carrier in chosen:
        province, city = random.choice(places)
        f.write("%s,%s,%s,%s\n" % (segment, province, city, random.choice(carriers[carrier])))
EOF
echo "table: $rows segments, $(megabytes "$table") MB"

mkdir "$work/out"
timed "$work/build.out" "$cli" segments build --from "$table" --to "$work/out" --source bench \
    --date 2026-01-01
build_wall=$wall build_peak=$peak
cat "$work/build.out"
# What it built is what the table says: every segment once.
"$cli" segments --info --database "$work/out/sms.db" | grep -qx "segments: $rows"

peer_wall="-" peer_peak="-"
if command -v sqlite3 >/dev/null; then
    timed "$work/peer.out" sqlite3 "$work/peer.db" \
        "CREATE TABLE smssegment (num TEXT, province TEXT, city TEXT, cardtype TEXT);" \
        ".import --csv --skip 1 $table smssegment" \
        "CREATE INDEX smssegment_num ON smssegment (num);" \
        "CREATE INDEX smssegment_city ON smssegment (city);"
    peer_wall=$wall peer_peak=$peak
else
    echo "note: sqlite3 is missing; no peer"
fi

printf '\n%-44s %10s %12s\n' "Job ($rows segments)" "Wall" "Peak memory"
printf '%-44s %8s s %9s MB\n' "tessary-cli segments build (checked)" "$build_wall" "$build_peak"
printf '%-44s %8s s %9s MB\n' "sqlite3 .import + 2 indexes (no checks)" "$peer_wall" "$peer_peak"
