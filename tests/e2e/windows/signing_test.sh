#!/usr/bin/env bash
# The build's signing (scripts/package-windows.sh) on the programs already
# built: with a throwaway self-made certificate named in the environment,
# both programs and the MSI carry a signature that verifies against that
# certificate and names it; a wrong password stops the packing; without a
# certificate the packing says in one line that the files are unsigned, and
# they carry no signature.
# Usage: signing_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$(dirname "$0")/../lib.sh"
for tool in openssl osslsigncode unzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
enter_work_folder
version=$(grep -o 'project(velmark .*VERSION [0-9.]*' "$root/CMakeLists.txt" | grep -o '[0-9.]*$')
name="velmark-windows-$version"

# A code-signing certificate of our own, valid for a day, in a PKCS#12 file.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Velmark test signer $$" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:'s3cret word' \
  -out "$work/signer.p12"

VELMARK_PACKAGE_DIR="$work/signed" VELMARK_SIGN_PKCS12="$work/signer.p12" \
  VELMARK_SIGN_PASSWORD='s3cret word' "$root/scripts/package-windows.sh" "$build" >"$work/signed.log"
! grep -qi unsigned "$work/signed.log" || fail "a signed packing says: $(grep -i unsigned "$work/signed.log")"
unzip -q "$work/signed/$name.zip" -d "$work/unzipped"
for file in "$work/unzipped/$name/velmark.exe" "$work/unzipped/$name/cpftool.exe" \
  "$work/signed/$name.msi"; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$file" >"$work/verify.log" 2>&1 ||
    fail "$(basename "$file") does not verify: $(tail -n 5 "$work/verify.log")"
  grep -q "Velmark test signer $$" "$work/verify.log" ||
    fail "$(basename "$file") is not signed by the test certificate: $(cat "$work/verify.log")"
  echo "ok: $(basename "$file") signed and verified"
done
# The SHA256SUMS are of the signed files, which are the ones shipped.
(cd "$work/signed" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS do not match the signed files"
echo "ok: SHA256SUMS of the signed files"

status=0
VELMARK_PACKAGE_DIR="$work/wrong" VELMARK_SIGN_PKCS12="$work/signer.p12" \
  VELMARK_SIGN_PASSWORD='wrong' "$root/scripts/package-windows.sh" "$build" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "packing with a wrong password succeeded"
[ ! -f "$work/wrong/$name.zip" ] || fail "packing with a wrong password left a zip"
echo "ok: a wrong password stops the packing"

VELMARK_PACKAGE_DIR="$work/plain" "$root/scripts/package-windows.sh" "$build" >"$work/unsigned.log"
[ "$(grep -ci unsigned "$work/unsigned.log")" -eq 1 ] ||
  fail "packing without a certificate does not say once that it is unsigned: $(cat "$work/unsigned.log")"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/plain/$name.msi" >/dev/null 2>&1; then
  fail "the MSI packed without a certificate has a signature"
fi
echo "ok: without a certificate one line says unsigned, and nothing is signed"
