#!/usr/bin/env bash
# The settings file maker (cmake/SettingsFile.cmake) run as a script, as two build folders' configures run
# it: one development file per user, shared, private to its owner, completed but never rewritten; a
# packager's file is used as it stands, and one that lacks a key is refused without printing a value.
#   settings-file-test.sh CMAKE SETTINGS_FILE_SCRIPT SCRATCH
set -euo pipefail
cmake_tool=$1
script=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}
# make SETTINGS_FILE DEVELOPMENT BUILD_FOLDER: prints the file's path (and errors) as the maker does.
make_settings() {
  "$cmake_tool" -DSETTINGS_FILE="$1" -DDEVELOPMENT="$2" -DWORK_DIR="$scratch/$3" -P "$script" 2>&1
}
export XDG_CONFIG_HOME="$scratch/config"
user_file="$scratch/config/anvil/development-settings.ini"

# Two build folders share the user's development file.
first=$(make_settings "" ON build-ci) || fail "the first configure failed: $first"
[[ "$first" == "$user_file" ]] || fail "the development file is $first, not $user_file"
before=$(cat "$user_file")
second=$(make_settings "" ON build-release) || fail "the second configure failed: $second"
[[ "$second" == "$user_file" ]] || fail "the second build folder uses $second"
[[ "$(cat "$user_file")" == "$before" ]] || fail "the second configure changed the shared values"
for key in BACKUP_PASSWORD TOKEN_KEY SECRET_KEY; do
  grep -Eq "^$key=.+" "$user_file" || fail "the development file lacks $key"
done
# No signing key: the identity provider holds its own, and the game server only the public half.
if grep -Eq '^SOCIAL_LOGIN_|^[A-Z_]*PRIVATE[A-Z_]*=|=[0-9a-fA-F]{64}$' "$user_file"; then
  fail "the development file holds a signing key: $(grep -Eo '^[A-Z_]+=' "$user_file" | tr '\n' ' ')"
fi
[[ "$(stat -c %a "$user_file")" == 600 ]] || fail "the development file has mode $(stat -c %a "$user_file"), not 600"
[[ "$(stat -c %a "$(dirname "$user_file")")" == 700 ]] || fail "the settings folder is open to others"

# A key the file lacks is appended; the values already there stay.
grep -v '^TOKEN_KEY=' "$user_file" >"$scratch/without" && cat "$scratch/without" >"$user_file"
make_settings "" ON build-ci >/dev/null || fail "completing the file failed"
[[ "$(grep -v '^TOKEN_KEY=' "$user_file")" == "$(cat "$scratch/without")" ]] || fail "completing the file changed other values"
grep -Eq '^TOKEN_KEY=.{32}$' "$user_file" || fail "the missing TOKEN_KEY was not appended"

# Without a home folder the build folder keeps the file.
out=$(env -u XDG_CONFIG_HOME HOME= "$cmake_tool" -DSETTINGS_FILE= -DDEVELOPMENT=ON -DWORK_DIR="$scratch/homeless" -P "$script" 2>&1) ||
  fail "a configure without a home folder failed: $out"
[[ "$out" == "$scratch/homeless/development-settings.ini" ]] || fail "without a home folder the file is $out"

# The packager's file: used as it stands, refused when missing or short of a key, never printed.
packaged="$scratch/packager.ini"
sed 's/^BACKUP_PASSWORD=.*/BACKUP_PASSWORD=Packaged-Secret-77/' "$user_file" >"$packaged"
cp "$packaged" "$scratch/packager-copy"
out=$(make_settings "$packaged" OFF build-package) || fail "a complete packager's file was refused: $out"
cmp -s "$packaged" "$scratch/packager-copy" || fail "the packager's file was written to"
out=$(make_settings "$scratch/absent.ini" OFF build-package) && fail "a missing packager's file was taken"
tr -s '[:space:]' ' ' <<<"$out" | grep -q "does not exist" || fail "a missing packager's file is refused without saying so: $out"
[[ ! -e "$scratch/absent.ini" ]] || fail "a missing packager's file was made"
grep -v '^SERVICE_KEY=' "$scratch/packager-copy" >"$packaged"
out=$(make_settings "$packaged" OFF build-package) && fail "a packager's file without SERVICE_KEY was taken"
tr -s '[:space:]' ' ' <<<"$out" | grep -q "lacks SERVICE_KEY" || fail "the refusal does not name the missing key: $out"
if grep -q "Packaged-Secret-77" <<<"$out"; then fail "the refusal prints a value of the file"; fi
grep -q '^SERVICE_KEY=' "$packaged" && fail "a development value was added to the packager's file"

# A file of an older build that still holds the social login's key pair: a development file is left as it
# is with a warning naming the keys; a packager's file is refused.
retired_key=9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60
cp "$user_file" "$scratch/user-copy"
printf 'SOCIAL_LOGIN_PRIVATE_KEY=%s\nSOCIAL_LOGIN_PUBLIC_KEY=%s\n' "$retired_key" "$retired_key" >>"$user_file"
cp "$user_file" "$scratch/old-user"
out=$(make_settings "" ON build-ci) || fail "a development file with the retired keys was refused: $out"
tr -s '[:space:]' ' ' <<<"$out" | grep -q "still holds SOCIAL_LOGIN_PRIVATE_KEY, SOCIAL_LOGIN_PUBLIC_KEY" ||
  fail "no warning names the retired keys: $out"
cmp -s "$user_file" "$scratch/old-user" || fail "the development file with the retired keys was rewritten"
cp "$scratch/packager-copy" "$packaged"
echo "SOCIAL_LOGIN_PRIVATE_KEY=$retired_key" >>"$packaged"
out=$(make_settings "$packaged" OFF build-package) && fail "a packager's file with a signing key was taken"
tr -s '[:space:]' ' ' <<<"$out" | grep -q "holds SOCIAL_LOGIN_PRIVATE_KEY, which the game must not carry" ||
  fail "the refusal does not name the signing key: $out"
if grep -q "$retired_key" <<<"$out"; then fail "the refusal prints the signing key"; fi
cp "$scratch/user-copy" "$user_file"

if [[ $failed -ne 0 ]]; then exit 1; fi
rm -rf "$scratch"
echo "one development settings file per user, shared and private; the packager's file as it stands"
