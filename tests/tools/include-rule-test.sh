#!/usr/bin/env bash
# The include rule's check finds what breaks the rule: a small tree that keeps it passes (its source files
# may run against the header order); each file of the table below, added alone to that tree, makes the check
# fail and name the file, the line and the include. The listing of the source files' includes against the
# order names the one the small tree has.
# Usage: include-rule-test.sh CHECK_SCRIPT SCRATCH_DIR
set -uo pipefail
check=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"/{platform,backend,persistence,board,combat,ui,scenes,app}
fail() { echo "FAIL: $*"; exit 1; }

printf '#pragma once\n#include <string>\n#include "platform/Scene.h"\n' > "$scratch/platform/Engine.h"
printf '#pragma once\n#include "platform/Engine.h"\n' > "$scratch/backend/Plugin.h"
printf '#pragma once\n#include "backend/Plugin.h"\n' > "$scratch/persistence/CloudDictionary.h"
printf '#pragma once\n#include "persistence/CloudDictionary.h"\n#include "board/Kind.h"\n' > "$scratch/board/GameManager.h"
printf '#include "board/GameManager.h"\n#include "ui/PopUpManager.h"\n' > "$scratch/board/GameManager.cpp"
printf '#pragma once\n#include "board/GameManager.h"\n#include "combat/PlayerState.h"\n' > "$scratch/ui/PopUpManager.h"
printf '#include "board/GameManager.h"\n#include "scenes/SceneKit.h"\n' > "$scratch/scenes/PlayScene.cpp"
printf '#include "scenes/Scenes.h"\n#include "BuildSettings.h"\n' > "$scratch/app/main.cpp"
out=$("$check" "$scratch") || fail "a tree that keeps the rule was refused: $out"

listed=$("$check" --against-order "$scratch")
[ "$listed" = 'board -> ui: board/GameManager.cpp:2 includes "ui/PopUpManager.h"' ] ||
  fail "the source include against the order was not listed alone: $listed"

# file | its text | the line the check prints
cases=(
  'platform/Leak.h|#pragma once\n\n#include "board/GameManager.h"\n|platform/Leak.h:3: platform/ may not include "board/GameManager.h"'
  'platform/Channel.cpp|#include "platform/Engine.h"\n#include "BuildSettings.h"\n|platform/Channel.cpp:2: platform/ may not include "BuildSettings.h" (take the setting as a value)'
  'board/Back.cpp|#include "scenes/PlayParts.h"\n|board/Back.cpp:1: board/ may not include "scenes/PlayParts.h"'
  'board/EquipWeapon.h|#pragma once\n#include "board/Kind.h"\n#include "ui/PopUpManager.h"\n|board/EquipWeapon.h:3: a header of board/ may not include "ui/PopUpManager.h" (ui/ comes after board/ in the header order)'
  'persistence/SaveLoadData.h|#pragma once\n#include "online/OrvikManager.h"\n|persistence/SaveLoadData.h:2: a header of persistence/ may not include "online/OrvikManager.h" (online/ comes after persistence/ in the header order)'
  'backend/Reply.h|#pragma once\n#include "persistence/CloudDictionary.h"\n|backend/Reply.h:2: a header of backend/ may not include "persistence/CloudDictionary.h" (persistence/ comes after backend/ in the header order)'
  'combat/Pet.h|#pragma once\n  #  include "board/GameManager.h"\n#include "shop/ShopBuff.h"\n|combat/Pet.h:3: a header of combat/ may not include "shop/ShopBuff.h" (shop/ comes after combat/ in the header order)'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file text expected <<< "$c"
  printf "$text" > "$scratch/$file"
  out=$("$check" "$scratch") && fail "$file passed: $out"
  [ "$out" = "$expected" ] || fail "$file: expected \"$expected\", the check printed: $out"
  rm "$scratch/$file"
done

rm -rf "$scratch"
echo "ok"
