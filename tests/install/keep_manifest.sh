# Sourced by the tests that install from the build. keep_manifest BUILD DIR copies the build's
# install_manifest.txt (the developer's last `cmake --install`, which the uninstall target reads)
# into DIR; put_manifest_back, from the test's exit trap, puts it back as it was.
keep_manifest() {
  kept_manifest_of=$1/install_manifest.txt
  kept_manifest=$2/install_manifest.kept
  rm -f "$kept_manifest"
  if [ -e "$kept_manifest_of" ]; then cp -p "$kept_manifest_of" "$kept_manifest"; fi
}
put_manifest_back() {
  [ -n "${kept_manifest_of:-}" ] || return 0
  if [ -e "$kept_manifest" ]; then cp -p "$kept_manifest" "$kept_manifest_of"; else rm -f "$kept_manifest_of"; fi
}
