#!/usr/bin/env bash
# Checks which folder may include which (docs/architecture.md, "The include rule"):
#   platform/                 the engine layer: platform/ only (not even the game's generated BuildSettings.h)
#   board/ combat/ upgrades/ persistence/ backend/ online/ shop/ rewards/ ui/
#                             the game: platform/ and the game folders
#   scenes/                   the scene builders: platform/, the game folders and scenes/
#   server/                   anvil-server: platform/, the game folders and server/
#   app/ tests/ bench/ fuzz/  anything
# and the header order of the game folders: a header (.h) of a game folder includes headers of its own
# folder and of the folders before it in
#   backend -> persistence -> board -> combat -> upgrades -> online -> rewards -> shop -> ui
# and never one of a folder after it, so the game's headers form no cycle. Source files (.cpp) may include
# any game header; docs/architecture.md says which of them run against the order and why.
# Prints each include that breaks a rule as file:line and exits 1 when there is one.
# Usage: tools/check-includes.sh [SOURCE_DIR]
#        tools/check-includes.sh --against-order [SOURCE_DIR]   lists the source files' includes that run
#                                                               against the header order (exits 0)
set -uo pipefail
list_against=0
if [ "${1:-}" = --against-order ]; then
  list_against=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
order="backend persistence board combat upgrades online rewards shop ui"
game="board combat upgrades persistence backend online shop rewards ui"

allowed_for() {
  case "$1" in
    platform) echo "platform" ;;
    board|combat|upgrades|persistence|backend|online|shop|rewards|ui) echo "platform $game" ;;
    scenes) echo "platform $game scenes" ;;
    server) echo "platform $game server" ;;
    *) echo "*" ;;
  esac
}

# The place of each game folder in the header order (0 first).
declare -A rank_of=()
i=0
for f in $order; do
  rank_of[$f]=$i
  i=$((i + 1))
done

# Every quoted include of a file as line:target.
includes_of() {
  grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$1" |
    sed -E 's/^([0-9]+):.*"([^"]+)"$/\1:\2/'
}

if [ "$list_against" -eq 1 ]; then
  for dir in $order; do
    [ -d "$root/$dir" ] || continue
    rank=${rank_of[$dir]:-}
    while IFS= read -r -d '' file; do
      while IFS=: read -r line target; do
        to=${rank_of[${target%%/*}]:-}
        if [ -n "$to" ] && [ "$to" -gt "$rank" ]; then
          echo "$dir -> ${target%%/*}: ${file#"$root"/}:$line includes \"$target\""
        fi
      done < <(includes_of "$file")
    done < <(find "$root/$dir" -type f \( -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
  done | sort -s -t: -k1,1
  exit 0
fi

status=0
checked=0
for dir in platform $game scenes server; do
  [ -d "$root/$dir" ] || continue
  allowed=$(allowed_for "$dir")
  rank=${rank_of[$dir]:-}
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    header=0
    case "$file" in *.h|*.hpp) header=1 ;; esac
    while IFS=: read -r line target; do
      folder=${target%%/*}
      if [ "$folder" = "$target" ]; then
        # A header beside the file, or a generated one: the settings are the game's, never the engine's.
        if [ "$dir" = platform ] && [ "$target" = BuildSettings.h ]; then
          echo "${file#"$root"/}:$line: platform/ may not include \"$target\" (take the setting as a value)"
          status=1
        fi
        continue
      fi
      case " $allowed " in
        *" $folder "*) ;;
        *)
          echo "${file#"$root"/}:$line: $dir/ may not include \"$target\""
          status=1
          continue
          ;;
      esac
      if [ "$header" -eq 1 ] && [ -n "$rank" ]; then
        to=${rank_of[$folder]:-}
        if [ -n "$to" ] && [ "$to" -gt "$rank" ]; then
          echo "${file#"$root"/}:$line: a header of $dir/ may not include \"$target\" ($folder/ comes after $dir/ in the header order)"
          status=1
        fi
      fi
    done < <(includes_of "$file")
  done < <(find "$root/$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0)
done
if [ "$status" -eq 0 ]; then
  echo "include rule and header order kept in $checked files"
fi
exit "$status"
