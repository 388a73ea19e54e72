# fetch package@version sha256: prints the path of the npm tarball in $cache, downloading it
# with npm when it is missing and checking its sha256 either way. Needs $cache and fail().
fetch() { # package@version sha256 -> path of the checked tarball in the cache
  local spec=$1 sum=$2 file
  file="$cache/$(echo "$spec" | sed 's#^@##; s#/#-#; s#@#-#').tgz"
  if [ -f "$file" ] && echo "$sum  $file" | sha256sum -c --status; then echo "$file"; return; fi
  command -v npm >/dev/null || fail "npm is missing; install it or put $(basename "$file") into $cache"
  echo "$(basename "$0"): downloading $spec" >&2
  local tmp; tmp=$(mktemp -d "$cache/dl.XXXXXX")
  (cd "$tmp" && npm pack --silent "$spec" >/dev/null 2>"$tmp/npm.log") \
    || { cat "$tmp/npm.log" >&2; rm -rf "$tmp"; fail "npm could not fetch $spec"; }
  mv "$tmp"/*.tgz "$file.part" && rm -rf "$tmp"
  echo "$sum  $file.part" | sha256sum -c --status || { rm -f "$file.part"; fail "$spec: sha256 of the tarball does not match $sum"; }
  mv "$file.part" "$file"
  echo "$file"
}
