#!/usr/bin/env bash
# Replays every scene in tools/screens/scenes and writes its pictures into OUT_DIR.
#
#   tools/screens/run.sh OUT_DIR [BINARY] [SCENE...]
#
# BINARY defaults to ./build/sudoku; SCENE names (file names without .script) limit the run.
# Each run of a scene gets a data folder of its own in a temporary folder, seeded from the
# scene's "#@" lines (see README.md), and a clean environment, so the pictures depend neither on
# the wall clock nor on the user's own saved game or locale.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenes_dir=$here/scenes
seeds_dir=$here/seeds
levels_dir=$(cd "$here/../.." && pwd)/assets/levels

die() { echo "run.sh: $*" >&2; exit 1; }

# Prints the scene's directives, with "use NAME" replaced by the lines of seeds/NAME.kv.
directives() {
    local line
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
            "#@ use "*)
                local seed=$seeds_dir/${line#\#@ use }.kv
                [ -f "$seed" ] || die "$1: no seed file $seed"
                grep -v '^\s*\(#\|$\)' "$seed" || true ;;
            "#@ "*) echo "${line#\#@ }" ;;
        esac
    done <"$1"
}

# The picture names a scene's "shot" steps write, one a line.
shot_names() { sed -n 's/^shot \([^ #]*\).*/\1/p' "$1" | sort -u; }

sql_text() { printf "'%s'" "${1//\'/\'\'}"; }

# "set KEY TYPE VALUE" as an SQL statement; the type codes are the store's own (0 int, 1 float, 2 text).
seed_sql() {
    local key=$1 type=$2 value=$3
    case $type in
        int) [[ $value =~ ^-?[0-9]+$ ]] || die "bad int '$value' for $key"
            echo "INSERT OR REPLACE INTO kv VALUES ($(sql_text "$key"), 0, $value);" ;;
        float) [[ $value =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || die "bad float '$value' for $key"
            echo "INSERT OR REPLACE INTO kv VALUES ($(sql_text "$key"), 1, $value);" ;;
        text) echo "INSERT OR REPLACE INTO kv VALUES ($(sql_text "$key"), 2, $(sql_text "$value"));" ;;
        board) # board LEVEL [FILL...], LEVEL as Easy/Level_0
            read -r -a board <<<"$value"
            local json
            json=$(python3 "$here/board.py" "$levels_dir/${board[0]}.json" "${board[@]:1}") || die "bad board '$value'"
            echo "INSERT OR REPLACE INTO kv VALUES ($(sql_text "$key"), 2, $(sql_text "$json"));" ;;
        *) die "unknown type '$type' for $key" ;;
    esac
}

theme_index() {
    case $1 in
        classic) echo 0 ;; night) echo 1 ;; sand) echo 2 ;; mint) echo 3 ;; lavender) echo 4 ;;
        *) die "unknown theme '$1'" ;;
    esac
}

# One scene in one variant (LANG-THEME) at one size.
run_one() {
    local scene=$1 variant=$2 size=$3
    local script=$scenes_dir/$scene.script
    local lang=${variant%%-*} theme=${variant#*-}
    local job=$work/$scene.$variant.$size
    mkdir -p "$job/data" "$job/shots"
    local args=() server=() print=() sql="CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
    local word rest
    while read -r word rest; do
        case $word in
            set) read -r key type value <<<"$rest"; sql+=$'\n'$(seed_sql "$key" "$type" "$value") ;;
            args) read -r -a args <<<"$rest" ;;
            server) read -r -a server <<<"$rest" ;;
            print) read -r -a print <<<"$rest" ;;
        esac
    done < <(directives "$script")
    # A printed sheet: the PDF --print writes, a picture a page.
    if [ ${#print[@]} -gt 0 ]; then
        command -v pdftoppm >/dev/null || die "$scene: pdftoppm is missing (tools/install-deps.sh test installs it)"
        (cd "$job/shots" && env -i PATH=/usr/bin:/bin HOME="$job" LANG=C.UTF-8 \
            "$binary" --data-dir "$job/data" --lang "$lang" --print "${print[@]:0:2}" sheet.pdf "${print[@]:2}") \
            >"$job/log" 2>&1 || { cat "$job/log" >&2; die "$scene ($variant) failed"; }
        pdftoppm -png -r 90 "$job/shots/sheet.pdf" "$job/shots/$scene"
        local png
        for png in "$job/shots/$scene"-*.png; do
            local page=${png##*-}
            page=${page%.png}
            mv "$png" "$out/$scene-${page#0}.$variant.$size.png"
        done
        return
    fi
    # A stand-in game server of servers/, on a port of its own, for this run only.
    local server_pid=""
    if [ ${#server[@]} -gt 0 ]; then
        local port_file=$job/server.port
        python3 "$here/servers/${server[0]}.py" "${server[@]:1}" >"$port_file" 2>"$job/server.log" &
        server_pid=$!
        local tries=0
        until [ -s "$port_file" ] || [ $tries -ge 100 ]; do sleep 0.05; tries=$((tries + 1)); done
        [ -s "$port_file" ] || die "$scene: the stand-in server ${server[0]} did not start"
        args+=(--server "http://127.0.0.1:$(head -n1 "$port_file")")
    fi
    local index
    index=$(theme_index "$theme")
    # The Classic theme is what a store without the key gives.
    [ "$index" = 0 ] || sql+=$'\n'$(seed_sql currentTheme int "$index")
    sqlite3 "$job/data/save.db" <<<"$sql"

    # The same day and time in every picture; a scene may give another --clock in its args.
    local clock=2024-03-14T10:00:00
    local locale
    case $lang in
        en) locale=en_US.UTF-8 ;; ru) locale=ru_RU.UTF-8 ;; *) die "unknown language '$lang' in $scene" ;;
    esac
    if ! (cd "$job/shots" && env -i PATH=/usr/bin:/bin HOME="$job" LANG="$locale" \
            "$binary" --data-dir "$job/data" --script "$script" --size "$size" --clock "$clock" "${args[@]}") >"$job/log" 2>&1; then
        [ -z "$server_pid" ] || kill "$server_pid"
        cat "$job/log" >&2
        die "$scene ($variant, $size) failed"
    fi
    [ -z "$server_pid" ] || kill "$server_pid"
    # A script that ends early (a quit, say) would otherwise just leave pictures out.
    local wanted taken png
    wanted=$(shot_names "$script" | wc -l)
    taken=$(find "$job/shots" -maxdepth 1 -name '*.png' | wc -l)
    [ "$taken" -eq "$wanted" ] || die "$scene ($variant, $size) took $taken of its $wanted pictures"
    for png in "$job/shots"/*.png; do
        mv "$png" "$out/$(basename "$png" .png).$variant.$size.png"
    done
}

if [ "${1:-}" = --one ]; then
    shift
    run_one "$@"
    exit
fi

[ $# -ge 1 ] || die "usage: run.sh OUT_DIR [BINARY] [SCENE...]"
out=$1
binary=${2:-./build/sudoku}
shift $(($# >= 2 ? 2 : 1))
[ -x "$binary" ] || die "no game binary at $binary (build it with 'make build')"
binary=$(realpath "$binary")
command -v sqlite3 >/dev/null || die "sqlite3 is missing (tools/install-deps.sh installs it)"

if [ $# -gt 0 ]; then
    scenes=("$@")
else
    scenes=()
    for f in "$scenes_dir"/*.script; do scenes+=("$(basename "$f" .script)"); done
fi

# Every scene must name its seeds right, and picture names must not collide between scenes.
for s in "${scenes[@]}"; do
    [ -f "$scenes_dir/$s.script" ] || die "no scene $s"
    directives "$scenes_dir/$s.script" >/dev/null
done
dups=$(for s in "${scenes[@]}"; do shot_names "$scenes_dir/$s.script"; done | sort | uniq -d)
[ -z "$dups" ] || die "pictures named in more than one scene: $dups"

mkdir -p "$out"
if find "$out" -mindepth 1 ! -name '*.png' | grep -q .; then die "$out holds more than pictures; give an empty folder"; fi
find "$out" -maxdepth 1 -name '*.png' -delete
out=$(realpath "$out")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export work out binary

started=$EPOCHREALTIME
for s in "${scenes[@]}"; do
    variants=en-classic sizes=540x960
    while read -r word rest; do
        case $word in
            variants) variants=$rest ;;
            sizes) sizes=$rest ;;
        esac
    done < <(directives "$scenes_dir/$s.script")
    for v in $variants; do
        for z in $sizes; do echo "$s $v $z"; done
    done
done | xargs -P "$(nproc)" -n 3 "$here/run.sh" --one
count=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
elapsed=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
echo "run.sh: $count pictures in $out ($elapsed s)"
