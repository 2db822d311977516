#!/usr/bin/env bash
# Builds the Debian package of Zel: cmake --install into a staging folder (prefix /usr,
# binaries stripped), the Debian files added (copyright, changelog, control with the
# dependencies dpkg-shlibdeps finds, md5sums) and dpkg-deb. Prints the package's path.
#   scripts/package.sh [--build-dir DIR] [--output DIR] [--prebuilt]
# DIR defaults to build/ (the output folder too). Without --prebuilt the programs are built
# first (scripts/build.sh's configuration); with it the binaries in DIR are taken as they
# are (the tests package what they have just tested).
# Needs dpkg-dev (dpkg-shlibdeps) and cmake; scripts/setup.sh installs them.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
output=
prebuilt=false
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath -m "$2"); shift 2 ;;
    --output) output=$(realpath -m "$2"); shift 2 ;;
    --prebuilt) prebuilt=true; shift ;;
    *) echo "usage: scripts/package.sh [--build-dir DIR] [--output DIR] [--prebuilt]" >&2; exit 2 ;;
  esac
done
output=${output:-$build}

if ! $prebuilt; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON \
    >/dev/null
  cmake --build "$build" -j"$(nproc)" --target zel zelsend zel-gcoshost zelxfer
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: $build is no configured build folder" >&2; exit 1; }
# Debian's version: the upstream version and the package's first revision.
debian_version=$version-1
architecture=$(dpkg --print-architecture)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The package's tree where dpkg-shlibdeps looks for it.
root=$stage/debian/zel
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
[ -x "$root/usr/bin/zel" ] ||
  { echo "package.sh: $build has no zel (built without Qt?)" >&2; exit 1; }
strip --remove-section=.comment "$root"/usr/bin/*

# Debian's files: man pages and the changelog compressed, the copyright beside the docs.
doc=$root/usr/share/doc/zel
gzip -9n "$root"/usr/share/man/man1/*.1
install -m 0644 "$repo/packaging/debian/copyright" "$doc/copyright"
install -D -m 0644 "$repo/packaging/debian/lintian-overrides" \
  "$root/usr/share/lintian/overrides/zel"
# The changelog's date: the last commit's, so that the same tree makes the same package.
when=${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null || date +%s)}
date=$(date -R -d "@$when")
printf 'zel (%s) unstable; urgency=medium\n\n  * Built from the Zel source tree.\n\n -- %s  %s\n' \
  "$debian_version" "Zel developers <zel-developers@example.org>" "$date" \
  | gzip -9n >"$doc/changelog.Debian.gz"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*

# The libraries the programs link, as Debian packages. The Qt plugins loaded at run time
# (the X11 and off-screen platforms, the CUPS print support) come with those libraries'
# packages (libqt6gui6, libqt6printsupport6).
mkdir -p "$root/DEBIAN"
printf 'Source: zel\n\nPackage: zel\nArchitecture: any\n' >"$stage/debian/control"
programs=()
for program in "$root"/usr/bin/*; do programs+=("-edebian/zel/usr/bin/${program##*/}"); done
shlibs=$(cd "$stage" && dpkg-shlibdeps -O "${programs[@]}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
depends=$shlibs

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/md5sums"
installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$debian_version/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$repo/packaging/debian/control" >"$root/DEBIAN/control"

mkdir -p "$output"
package=$output/zel_${debian_version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
