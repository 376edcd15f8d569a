#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the stand-in host need,
# and extracts the preset shape geometry data the stand-in draws shapes from.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
pkgs=(g++ clang libclang-rt-14-dev cmake ccache unzip pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libfreeimage-dev libjpeg-dev libtiff-dev libwebp-dev libcairo2-dev libfreetype-dev libfontconfig-dev
      fonts-liberation fonts-crosextra-carlito fonts-wine fonts-dejavu-core fonts-ipafont-gothic
      libpugixml-dev nlohmann-json3-dev libgsf-1-dev libpng-dev zlib1g-dev libicu-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The ECMA-376 preset shape definitions, taken from a Debian package's jar
# without installing Java.
geom="$here/resources/presetShapeDefinitions.xml"
if [ ! -s "$geom" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && apt-get download libapache-poi-java >/dev/null)
  dpkg-deb -x "$tmp"/libapache-poi-java_*.deb "$tmp/x"
  jar="$(ls "$tmp"/x/usr/share/java/poi-[0-9]*.jar | head -n 1)"
  unzip -p "$jar" org/apache/poi/sl/draw/geom/presetShapeDefinitions.xml > "$geom.part"
  mv "$geom.part" "$geom"
fi
