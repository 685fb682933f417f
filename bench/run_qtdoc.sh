#!/usr/bin/env bash
# A whole-site crawl of a real documentation site: Debian's Qt 5 reference (qtbase5-doc-html,
# about 2,300 pages in 15 module folders) served on 127.0.0.1 by python3's http.server, crawled
# from QtCore's index page for CRAWL_SECONDS (default 40). Prints the pages examined, whether any
# file was asked for twice (from the server's log) and whether any address handed out, examined,
# stored or connected to left the site's host and port, and peak memory. BUILD_DIR chooses the
# build folder (default: <repo>/build).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
seconds=${CRAWL_SECONDS:-40}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
install() {
    $sudo apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$@" >/dev/null
}
dpkg -s qtbase5-doc-html >/dev/null 2>&1 || install qtbase5-doc-html
command -v python3 >/dev/null || install python3
index=$(dpkg -L qtbase5-doc-html | grep '/qtcore/qtcore-index\.html$')
root=$(dirname "$(dirname "$index")")

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_crawl -j"$(nproc)" >/dev/null
bench="$build/bin/bench_crawl"

work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Port 0: the server takes a free port and says which on its first line.
python3 -u -m http.server --bind 127.0.0.1 --directory "$root" 0 >"$work/server.out" \
    2>"$work/access.log" &
server=$!
while ! grep -q 'port [0-9]' "$work/server.out" 2>/dev/null; do sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.out" | head -n 1)
start="http://127.0.0.1:$port/qtcore/qtcore-index.html"
total=$(find "$root" -name '*.html' | wc -l)
echo "== Qt 5 reference: $total pages under $root, from $start for $seconds s"

# Every connect() of the crawl, to prove none went anywhere but the server (strace stops the
# process only at connect, so the crawl's pace is unchanged).
tracer=()
if command -v strace >/dev/null; then
    tracer=(strace -f -qq --seccomp-bpf -e trace=connect -o "$work/connects")
else
    echo "note: strace is missing; the connections are not checked"
fi
status=0
"${tracer[@]}" "$bench" site "$start" "$seconds" "$work/handed" >"$work/bench.out" || status=$?
kill "$server" && wait "$server" 2>/dev/null || true
server=""
sed -n 's/^site /  Kestrawl: /p' "$work/bench.out"
[ "$status" -eq 0 ] || echo "  bench_crawl: off-site or repeated addresses (status $status)"

# The server's log, one line a request: the same file asked for twice under any spelling of its
# path, and what the answers were.
python3 - "$work/access.log" "$work/handed" "$root" "$port" <<'EOF'
import collections, os, posixpath, re, sys, urllib.parse
handed = collections.Counter()
for line in open(sys.argv[2], encoding="utf-8"):
    if line.strip():
        handed[urllib.parse.urlsplit(line.strip()).path] += 1
asked = collections.Counter()
files = collections.Counter()
statuses = collections.Counter()
requests = 0
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.search(r'"GET (\S+) HTTP/[0-9.]+" (\d{3})', line)
    if not m:
        continue
    requests += 1
    statuses[m.group(2)] += 1
    path = urllib.parse.urlsplit(m.group(1)).path
    asked[path] += 1
    files[posixpath.normpath(urllib.parse.unquote(path))] += 1
twice = {f: n for f, n in files.items() if n > 1}
print("  server:   %d requests for %d files (%s); files asked for more than once: %s"
      % (requests, len(files), ", ".join("%s %d" % kv for kv in sorted(statuses.items())),
         ", ".join("%s x%d" % kv for kv in sorted(twice.items())[:5]) or "none"))
# The links of the pages served that lead off the site: what the crawl had to leave alone.
off = collections.Counter()
for f in files:
    try:
        text = open(os.path.join(sys.argv[3], f.lstrip("/")), encoding="utf-8",
                    errors="replace").read()
    except OSError:
        continue
    for href in re.findall(r'<a\s[^>]*href="([^"]*)"', text, re.I):
        u = urllib.parse.urlsplit(href)
        if u.scheme in ("http", "https") and (u.hostname, u.port) != ("127.0.0.1", int(sys.argv[4])):
            off[u.hostname] += 1
print("            links off the site in the pages served: %d, to %d hosts (%s)"
      % (sum(off.values()), len(off), ", ".join(h for h, _ in off.most_common(4))))
# What the server saw that no fetcher was handed: robots.txt, redirects followed, anything else.
unasked = sorted((asked - handed).elements())
print("            requests not handed to a fetcher: %s; handed out, not (yet) requested: %d"
      % (", ".join(unasked[:8]) or "none", sum((handed - asked).values())))
EOF
if [ -s "$work/connects" ] || [ ${#tracer[@]} -gt 0 ]; then
    all=$(grep -c 'connect(' "$work/connects" || true)
    # Local sockets (D-Bus, the font cache) are not the network; every inet connect must be ours.
    inet=$(grep 'connect(' "$work/connects" | grep -c 'AF_INET' || true)
    off=$(grep 'connect(' "$work/connects" | grep 'AF_INET' |
        grep -v "sin_port=htons($port), sin_addr=inet_addr(\"127.0.0.1\")" || true)
    echo "  connects: $inet network connections of $all, $(if [ -z "$off" ]; then echo "all to 127.0.0.1:$port"; else
        echo "$(echo "$off" | wc -l) elsewhere:"; echo "$off" | head -n 5; fi)"
fi
