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
# The libraries that decode the pictures a user inserts, files from anywhere:
# their security updates are the point, so they are kept at the archive's
# current versions, runtime and headers together (a -dev package requires
# its library's very version).
decoders=(libpng16-16 libpng-dev libjpeg62-turbo libjpeg62-turbo-dev libtiff6 libtiff-dev libwebp7 libwebp-dev)
# One question to dpkg for all of them (it names only those it knows).
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" "${decoders[@]}" 2>/dev/null |
  awk '/ install ok installed$/ {printf "%s ", $1}' || true)"
missing=()
for p in "${pkgs[@]}" "${decoders[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
# Where a package is missing, or the lists were last refreshed more than a
# day ago (a stamp, set once the decoders are current), the lists are
# refreshed, what is missing installed, and each decoder whose installed
# version is not the lists' candidate upgraded with its fellows. Runs after
# that on the same day ask nothing of apt: CI and the tests run this on
# every build.
stamp="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/quillfen/decoders-current"
if [ ${#missing[@]} -gt 0 ] || [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
  mapfile -t outdated < <(apt-cache policy "${decoders[@]}" |
    awk '/^[^ ]/ {p = $1; sub(/:$/, "", p)} /^ +Installed:/ {i = $2} /^ +Candidate:/ {if (i != $2) print p}')
  if [ ${#outdated[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --only-upgrade "${outdated[@]}"
  fi
  mkdir -p "$(dirname "$stamp")"
  touch "$stamp"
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
