#!/usr/bin/env bash
# The include rule's check finds what breaks the rule: a small tree that keeps it passes; a platform file
# that includes a game header, and a game file that includes a scene builder, each fail with their line.
# Usage: include-rule-test.sh CHECK_SCRIPT SCRATCH_DIR
set -uo pipefail
check=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/platform" "$scratch/board" "$scratch/scenes" "$scratch/app"
fail() { echo "FAIL: $*"; exit 1; }

printf '#pragma once\n#include <string>\n#include "platform/Scene.h"\n#include "BuildSettings.h"\n' > "$scratch/platform/Engine.h"
printf '#include "platform/Engine.h"\n#include "board/Kind.h"\n' > "$scratch/board/GameManager.cpp"
printf '#include "board/GameManager.h"\n#include "scenes/SceneKit.h"\n' > "$scratch/scenes/PlayScene.cpp"
printf '#include "scenes/Scenes.h"\n' > "$scratch/app/main.cpp"
out=$("$check" "$scratch") || fail "a tree that keeps the rule was refused: $out"

printf '#pragma once\n\n#include "board/GameManager.h"\n' > "$scratch/platform/Leak.h"
out=$("$check" "$scratch") && fail "a platform file including a game header passed"
echo "$out" | grep -q '^platform/Leak.h:3: platform/ may not include "board/GameManager.h"$' ||
  fail "the platform include was not named: $out"

rm "$scratch/platform/Leak.h"
printf '#include "scenes/PlayParts.h"\n' > "$scratch/board/Back.cpp"
out=$("$check" "$scratch") && fail "a game file including a scene builder passed"
echo "$out" | grep -q '^board/Back.cpp:1: board/ may not include "scenes/PlayParts.h"$' ||
  fail "the game include was not named: $out"

rm -rf "$scratch"
echo "ok"
