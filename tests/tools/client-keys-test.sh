#!/usr/bin/env bash
# The game's programs and the settings they are built from carry no signing key: identity tokens come from
# the identity provider, which alone holds its private key. Reads the build's settings file and generated
# header, and every run of 64 hexadecimal digits (the form a 32-byte key takes in the settings) in the built
# programs.
#   client-keys-test.sh SETTINGS_FILE BUILD_SETTINGS_HEADER DEVELOPMENT_IDENTITY_HEADER PROGRAM...
set -euo pipefail
settings=$1
header=$2
development=$3
shift 3
failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

# The header the programs are compiled with names no signing key and holds no key-shaped value.
if grep -Eq 'SOCIAL_LOGIN_|PRIVATE' "$header"; then
  fail "the build's header names a signing key: $(grep -Eo '[A-Z_]*(SOCIAL_LOGIN_|PRIVATE)[A-Z_]*' "$header" | tr '\n' ' ')"
fi
if grep -Eq '"[0-9a-fA-F]{64}"' "$header"; then fail "the build's header holds a 64-digit key"; fi

# Values no program may hold: any 64-digit value of the settings file (an older file may still keep the
# social login's retired private key) and the tests' published development seed.
secrets=$(grep -Eo '=[0-9a-fA-F]{64}$' "$settings" | tr -d '=' || true)
secrets+=$'\n'$(grep -Eo '"[0-9a-f]{64}"' "$development" | tr -d '"')
# The number formatting's table of two-digit numbers "00" to "99" is the one run of this shape a program holds.
table=$(for i in $(seq 0 99); do printf '%02d' "$i"; done)
for program in "$@"; do
  [[ -f "$program" ]] || { fail "$program is not built"; continue; }
  while read -r secret; do
    [[ -z "$secret" ]] && continue
    if grep -aqi "$secret" "$program"; then fail "$(basename "$program") holds the key ${secret:0:6}..."; fi
  done <<<"$secrets"
  while read -r run; do
    [[ -z "$run" ]] && continue
    [[ "$table" == *"$run"* ]] || fail "$(basename "$program") holds a 64-digit key-shaped text ${run:0:6}..."
  done < <(grep -aoE '[0-9a-fA-F]{64,}' "$program" | sort -u)
done

if [[ $failed -ne 0 ]]; then exit 1; fi
echo "no signing key in the game's programs ($#) nor in the settings they are built from"
