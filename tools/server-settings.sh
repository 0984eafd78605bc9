#!/usr/bin/env bash
# Writes a development anvil-server settings file from a build's settings file: the three keys the game and
# the server share, and any further KEY=VALUE lines given (SOCIAL_LOGIN_PUBLIC_KEY, the identity provider's
# public key, is one the server needs), into OUT, readable by its owner alone. The build's other settings are
# the client's own secrets, which a server must not hold (and refuses as unknown keys).
#   tools/server-settings.sh BUILD_SETTINGS OUT [KEY=VALUE...]
set -euo pipefail
build_settings=$1
out=$2
shift 2
umask 077
tmp="$out.tmp.$$"
{
  echo "# Written by tools/server-settings.sh from $build_settings"
  grep -E '^(SERVICE_KEY|CHANNEL_ID|SECRET_KEY)=' "$build_settings"
  for line in "$@"; do echo "$line"; done
} >"$tmp"
chmod 600 "$tmp"
mv -f "$tmp" "$out"
