#!/usr/bin/env bash
# Checks which folder may include which (docs/architecture.md, "The include rule"):
#   platform/                 the engine layer: platform/ only (and the generated BuildSettings.h)
#   board/ combat/ upgrades/ persistence/ backend/ online/ shop/ rewards/ ui/
#                             the game: platform/ and the game folders
#   scenes/                   the scene builders: platform/, the game folders and scenes/
#   server/                   anvil-server: platform/, the game folders and server/
#   app/ tests/ bench/ fuzz/  anything
# Prints each include that breaks the rule as file:line and exits 1 when there is one.
# Usage: tools/check-includes.sh [SOURCE_DIR]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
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

status=0
checked=0
for dir in platform $game scenes server; do
  [ -d "$root/$dir" ] || continue
  allowed=$(allowed_for "$dir")
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS=: read -r line target; do
      folder=${target%%/*}
      [ "$folder" = "$target" ] && continue  # a header beside the file, or a generated one
      case " $allowed " in
        *" $folder "*) ;;
        *)
          echo "${file#"$root"/}:$line: $dir/ may not include \"$target\""
          status=1
          ;;
      esac
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]+)"$/\1:\2/')
  done < <(find "$root/$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0)
done
if [ "$status" -eq 0 ]; then
  echo "include rule kept in $checked files"
fi
exit "$status"
