#!/usr/bin/env bash
# The openssl route to an envelope, as release/README.md writes it: runs the README's own block
# of commands on a release whose manifest needs JSON escaping (a file name with double quotes)
# and holds a non-ASCII name, signing with the development release key; the verifier must
# accept the envelope, whose signature must be the one velmora-release sign makes.
#   openssl_envelope.sh README RELEASE_TOOL VERIFIER CODESIGN DEV_KEYS
set -euo pipefail
readme="$1" tool="$2" verify="$3" codesign="$4" keys="$5"
fail() {
    echo "openssl_envelope: $*" >&2
    exit 1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The first sh block after the section's heading, as written there.
commands="$(awk '/^## The envelope, and signing one with openssl$/ { section = 1 }
    section && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }' "$readme")"
[[ -n "$commands" ]] || fail "no block of commands in $readme"

root="$work/VelmoraPanel"
mkdir -p "$root/native" "$root/host" "$root/js"
printf '#!/bin/sh\necho helper\n' >"$root/native/velmora-helper"
chmod 0755 "$root/native/velmora-helper"
"$codesign" --sign "$keys/codesign/leaf-key.pem" --certs "$keys/codesign/leaf-chain.pem" \
    "$root/native/velmora-helper"
echo 'function bootstrap() {}' >"$root/host/bootstrap.jsx"
echo 'console.log("quoted");' >"$root/js/\"quoted\" name.js"
echo 'summer' >"$root/js/$(printf 'e\xcc\x81te\xcc\x81').txt"
"$tool" manifest --root "$root" --version 1.2.0 --channel assisted >"$work/manifest.json"
cp "$keys/release-private.pem" "$work/release-private.pem"

(cd "$work" && bash -euo pipefail -c "$commands")
"$verify" "$work/VelmoraPanel.release.json" "$root"
made=$("$tool" sign --payload "$work/manifest.json" --key "$keys/release-private.pem" |
    jq -r .signature)
[[ "$(jq -r .signature "$work/VelmoraPanel.release.json")" == "$made" ]] ||
    fail "the signature differs from velmora-release sign's"
