#!/usr/bin/env bash
# Builds the Debian package from this build folder and checks what it holds:
# the programs, the menu entry, the icons, the desktop metadata and the manual
# pages, the dependencies dpkg-shlibdeps found, and that the packed programs
# start. With LANQI_PACKAGE_INSTALL_TEST=1 (set by .ci/run on its throwaway
# machine) and as root, it also installs the package with apt, runs the
# installed lanqi-cli and lanqi, and removes the package again.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cli="$build/src/cli/lanqi-cli"
app_id=com.lanqi_soft.Lanqi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

version=$("$cli" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)
deb="$scratch/lanqi_${version}_${arch}.deb"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack" >&2; exit 1; }
[ -f "$deb" ] || { ls "$scratch"; echo "FAIL: no $deb" >&2; exit 1; }

# Contents: everything under /usr, nothing of the build (headers, static
# libraries, the tests) and every file a desktop looks for; the window's
# browser side in a folder of its own among the libraries.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
browser=$(grep -E '^/usr/lib/(.*/)?lanqi/lanqi-browser\.so$' <<<"$contents" || true)
[ -n "$browser" ] || fail "the package lacks lanqi-browser.so in a lanqi folder of /usr/lib"
for f in /usr/bin/lanqi /usr/bin/lanqi-cli \
  /usr/share/applications/$app_id.desktop \
  /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$app_id.png \
  /usr/share/man/man1/lanqi.1 /usr/share/man/man1/lanqi-cli.1 \
  /usr/share/lanqi/diy/grid6.clc /usr/share/lanqi/diy/list12.clc; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
stray=$(grep -v '/$' <<<"$contents" | grep -vE '^/usr/(bin|share)/' | grep -vxF "$browser" || true)
[ -z "$stray" ] || fail "files outside /usr/bin, /usr/share and the browser side: $stray"

# Dependencies: the shared libraries' packages with versions, as
# dpkg-shlibdeps gives them, and those of the libraries opened on first use
# (mail, workbooks), plus the Chinese font.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6webenginecore6 \
  libqt6webenginewidgets6 libcurl4 libzip4 libfreexl1; do
  sed 's/, /\n/g' <<<"$depends" | awk -v p="$p (>= " 'index($0, p) == 1 { found = 1 } END { exit !found }' ||
    fail "Depends lacks a versioned $p: $depends"
done
grep -q "fonts-noto-cjk" <<<"$depends" || fail "Depends lacks a Chinese font: $depends"

# The files as installed: the menu entry and the metadata pass their
# validators, and the packed (stripped) programs start.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "appstreamcli validate"; }
grep -qx "Exec=lanqi" "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry does not start lanqi"
[ "$("$root/usr/bin/lanqi-cli" --version)" = "lanqi-cli $version" ] || fail "the packed lanqi-cli --version"
# The packed window program finds its browser side: as a batch's render worker
# it loads it first thing, and ends when its input does.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/lanqi" --render-worker 0 </dev/null >/dev/null 2>"$scratch/worker.log" ||
  { cat "$scratch/worker.log"; fail "the packed lanqi cannot load its browser side"; }
if command -v man >/dev/null; then
  for page in lanqi lanqi-cli; do
    man -l "$root/usr/share/man/man1/$page.1" >/dev/null 2>&1 || fail "man cannot read $page.1"
  done
fi

if [ "${LANQI_PACKAGE_INSTALL_TEST:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  was_installed=$(dpkg-query -W -f='${Status}' lanqi 2>/dev/null | grep -c "install ok installed" || true)
  # Everything the package depends on is already here for the build, so apt
  # needs no download; a dependency missing from Depends shows when the
  # installed programs start.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt-get install"; }
  [ "$(/usr/bin/lanqi-cli --version)" = "lanqi-cli $version" ] || fail "the installed lanqi-cli --version"
  work="$scratch/work"
  if ! /usr/bin/lanqi-cli generate switch3 --work-dir "$work" >"$scratch/installed.html"; then
    fail "the installed lanqi-cli generate"
  fi
  "$cli" generate switch3 --work-dir "$work" >"$scratch/built.html"
  cmp -s "$scratch/installed.html" "$scratch/built.html" || fail "the installed generate differs from the build's"
  [ -s "$scratch/installed.html" ] || fail "the installed generate printed nothing"
  /usr/bin/lanqi --version >/dev/null || fail "the installed lanqi --version"
  [ -f /usr/share/applications/$app_id.desktop ] || fail "no menu entry after installing"
  if [ "$was_installed" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq lanqi >/dev/null 2>&1 || fail "apt-get remove"
  fi
else
  echo "not installed: set LANQI_PACKAGE_INSTALL_TEST=1 and run as root on a throwaway system"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb"): $(wc -c <"$deb") bytes"
