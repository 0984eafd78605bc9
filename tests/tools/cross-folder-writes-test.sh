#!/usr/bin/env bash
# The lister of writes across folders finds each form of write into another folder's component, and none
# of the reads, the owner's own writes, the scene builder's writes, private fields or plain value types.
# A write the allow-list does not hold fails the check; one it holds passes.
# Usage: cross-folder-writes-test.sh LISTER SCRATCH_DIR
set -uo pipefail
lister=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"/{platform,board,ui,scenes}
fail() { echo "FAIL: $*"; exit 1; }

cat > "$scratch/board/Forge.h" <<'H'
#pragma once
#include <vector>
#include "platform/Component.h"
class Pocket;
// A component of the board with public fields, one private.
class Forge : public Component {
 public:
  void Reset() { _heat = 0; }
  int _heat = 0;
  std::vector<int> _marks{};
  Pocket* _pocket = nullptr;
  bool IsOpen = false;
 private:
  int _secret = 0;
};
// A component through a base of its own folder.
class BigForge : public Forge {
 public:
  float _size = 1.0f;
};
// A plain value, not a component.
struct ForgeRecipe {
  int _heat = 0;
};
H
cat > "$scratch/ui/View.h" <<'H'
#pragma once
#include "board/Forge.h"
class View : public Component {
 public:
  void Open();
  Forge* _forge = nullptr;
  BigForge* _big = nullptr;
  int _own = 0;
};
H
cat > "$scratch/ui/View.cpp" <<'H'
#include "ui/View.h"
void View::Open() {
  _forge->_heat = 3;
  _forge->_marks[2] = 1;
  ++_forge->_heat;
  _forge->IsOpen = true;
  _big->_size += 2.0f;
  _big->_marks.push_back(4);
  Forge& f = *_forge;
  f._heat--;
  if (_forge->_heat == 3 && _forge->IsOpen) _own = _forge->_heat;  // reads only
  this->_own = 1;
  ForgeRecipe recipe;
  recipe._heat = 7;
  // _forge->_heat = 9; in a comment
  const char* text = "_forge->_heat = 9";
  _forge->Reset();
}
H
cat > "$scratch/scenes/Build.cpp" <<'H'
#include "ui/View.h"
void Build(Forge& forge) { forge._heat = 1; }
H

expected='ui/View.cpp:3: Forge::_heat
ui/View.cpp:4: Forge::_marks
ui/View.cpp:5: Forge::_heat
ui/View.cpp:6: Forge::IsOpen
ui/View.cpp:7: BigForge::_size
ui/View.cpp:8: Forge::_marks
ui/View.cpp:10: Forge::_heat'
out=$(python3 "$lister" "$scratch") || fail "the listing alone failed: $out"
listed=$(grep -E '^[a-z]+/' <<< "$out")
[ "$listed" = "$expected" ] || fail "expected
$expected
the lister printed
$out"
grep -q '^7 writes into another folder' <<< "$out" || fail "no total of 7: $out"

python3 "$lister" --as-allow-list "$scratch" > "$scratch/allow"
out=$(python3 "$lister" --allow "$scratch/allow" "$scratch") || fail "the tree's own list was refused: $out"

printf 'void More(Forge* f) { f->_heat = 2; }\n' >> "$scratch/ui/View.cpp"
out=$(python3 "$lister" --allow "$scratch/allow" "$scratch") && fail "a new write passed: $out"
grep -q '^NEW: ui/View.cpp writes Forge::_heat 4 times, the list allows 3' <<< "$out" || fail "the new write was not named: $out"

sed -i '$d' "$scratch/ui/View.cpp"
sed -i '/^  ++_forge->_heat;$/d' "$scratch/ui/View.cpp"
out=$(python3 "$lister" --allow "$scratch/allow" "$scratch") || fail "a removed write failed the check: $out"
grep -q '^note: ui/View.cpp Forge::_heat is allowed 3 times and written 2: lower the list' <<< "$out" ||
  fail "the list's spare entry was not named: $out"

rm -rf "$scratch"
echo "ok"
