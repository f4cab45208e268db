#!/usr/bin/env bash
# web/deps.sh [--where] DEPS: the C libraries of the browser build (zlib, libpng, FreeType,
# HarfBuzz, SDL2, SDL2_ttf, SDL2_image, libunibreak) as static wasm libraries, built with Debian's
# emscripten from Debian's source packages into one set under DEPS, and that set's folder
# printed (the only line on stdout). With --where it prints the folder of the current recipe's
# set, built or not, and builds nothing: that is how the web CMake build finds its set.
#
# DEPS holds, for every checkout that uses it (a checkout may link its build/web/deps to
# another's, since no set is ever rewritten):
#   ID/        a set: lib/, include/, copyright/, sources.txt, logs/ (each library's compile
#              lines) and stamp, the recipe's key, written last. ID is a short hash of the key,
#              so a changed recipe (flags, sources, emcc) builds a new set beside the others,
#              and a set with its stamp is never written again.
#   ID.work/   the build trees of a set not finished yet: a build cut short goes on from there.
#              It goes once its set is stamped.
#   sources/   the fetched and unpacked sources, and apt/, the private apt state: shared by all
#              recipes.
#   lock       one builder at a time.
# Sets of older recipes are kept, as a checkout still on one may link against it; one that no
# checkout uses any more can be deleted by hand.
#
# The sources come through apt in a private apt state (the system's apt configuration is left
# untouched): its deb-src entries are the machine's own Debian entries with their type changed,
# so no host is named here. apt checks every file against the archive's signed indexes;
# libunibreak, whose .dsc the newer suite's archive does not serve, is checked here against the
# SHA256 its Sources index lists.
set -euo pipefail

WHERE=0
if [ "${1:-}" = --where ]; then
  WHERE=1
  shift
fi
[ $# = 1 ] || { echo "usage: web/deps.sh [--where] DEPS" >&2; exit 2; }
DEPS=$(realpath -m "$1")
JOBS=${JOBS:-4}

# The Debian source packages this recipe builds, each at the newest version the archive serves
# when it is first fetched (the fetched sources stay in DEPS/sources for every later set).
SOURCES=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image)
# libunibreak's bookworm source is not served; the next suite's upstream tarball is.
UNIBREAK_SUITE=trixie
# Every library's code generation. -O2 rather than -Oz or -O3: SDL's blits and FreeType's and
# HarfBuzz's inner loops run on every frame that draws text or art, and -O2 with wasm's 128-bit
# vectors measured faster than the smaller code for a little more wasm. -msimd128 lets clang
# vectorise those loops; every browser of the last few years runs them (so does the app, whose
# own code is built with it too).
FLAGS="-O2 -msimd128"
# The key names what makes a set: any other change to how a library is built bumps the recipe's
# number.
KEY="recipe 2: flags $FLAGS; ${SOURCES[*]} libunibreak/$UNIBREAK_SUITE; emcc $(emcc -dumpversion)"
SET=$DEPS/$(printf '%s' "$KEY" | sha256sum | cut -c1-12)
if [ $WHERE = 1 ]; then
  echo "$SET"
  exit 0
fi
# The set's folder is the one line on stdout: everything else goes to stderr.
exec 9>&1 1>&2

WORK=$SET.work
SRC=$DEPS/sources
APT=$DEPS/apt

# One build at a time: a second caller (another checkout sharing DEPS, a second ./dev) waits
# here and then finds the set built.
mkdir -p "$DEPS"
exec 8>"$DEPS/lock"
flock 8
if [ -f "$SET/stamp" ]; then
  if [ "$(cat "$SET/stamp")" != "$KEY" ]; then
    echo "web/deps: $SET was built by another recipe ($(cat "$SET/stamp")); it is left as it is" >&2
    exit 1
  fi
  echo "$SET" >&9
  exit 0
fi
echo "web/deps: building the C libraries for wasm into $SET (a few minutes, once)" >&2
# A build cut short goes on where it stopped: each library leaves a mark in WORK once installed.
mkdir -p "$SET/logs" "$WORK" "$SRC" "$APT/sources" "$APT/lists/partial" "$APT/cache/archives/partial"
# emcc builds its own system libraries on first use with this many processes, and its node
# tools need Debian's acorn (not found from a node that is not Debian's).
export EMCC_CORES=$JOBS
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# deb-src entries from the machine's own Debian entries: deb822 .sources files and one-line
# sources.list entries alike, and the same archive once more for libunibreak's suite.
derive_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -n '/^Types:.*\bdeb\b/,/^$/p' "$f" | sed 's/^Types:.*/Types: deb-src/'
    echo
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' | while read -r line; do
      echo "# from $f"
      echo "$line"
    done
  done
}
derive_sources >"$APT/sources/derived.sources.in"
# One-line entries go to a .list file, deb822 blocks to a .sources file.
grep -E '^deb-src ' "$APT/sources/derived.sources.in" >"$APT/sources/derived.list" || true
grep -vE '^(deb-src |# from )' "$APT/sources/derived.sources.in" >"$APT/sources/derived.sources" || true
rm "$APT/sources/derived.sources.in"
# The archive that serves the machine's first Debian suite also serves the newer one.
base_uri=$(awk '/^URIs:/ { print $2; exit }' "$APT/sources/derived.sources")
[ -n "$base_uri" ] || base_uri=$(awk '$1 == "deb-src" { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' "$APT/sources/derived.list")
[ -n "$base_uri" ] || { echo "web/deps: no Debian entry found in the machine's apt sources" >&2; exit 1; }
signed_by=$(awk '/^Signed-By:/ { print $2; exit }' "$APT/sources/derived.sources")
{
  echo "Types: deb-src"
  echo "URIs: $base_uri"
  echo "Suites: $UNIBREAK_SUITE"
  echo "Components: main"
  [ -n "$signed_by" ] && echo "Signed-By: $signed_by"
} >"$APT/sources/unibreak.sources"

apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT/sources"
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" update -qq >&2

cd "$SRC"
# Each source at the newest version of the machine's own suites that the archive serves: a
# security revision listed in the index can be missing from the pool, then the one before it.
for src in "${SOURCES[@]}"; do
  [ -f "$SRC/$src.fetched" ] && continue
  fetched=0
  for version in $(apt-cache "${apt_private[@]}" madison "$src" |
    awk -F'|' -v suite="$UNIBREAK_SUITE" '$3 ~ /Sources/ && $3 !~ suite { gsub(/ /, "", $2); print $2 }' |
    sort -urV); do
    if apt-get "${apt_private[@]}" source -qq "$src=$version" >"$WORK/fetch-$src.log" 2>&1; then
      fetched=1
      touch "$SRC/$src.fetched"
      break
    fi
    echo "web/deps: $src $version is not served; trying an older version" >&2
    rm -rf "$SRC/$src"-* "$SRC/$src"_*
  done
  [ $fetched = 1 ] || { cat "$WORK/fetch-$src.log" >&2; echo "web/deps: no version of $src could be fetched" >&2; exit 1; }
done

# libunibreak: the upstream tarball from the newer suite, its SHA256 checked against the
# Sources index apt fetched and verified.
ls libunibreak_*.orig.tar.* >/dev/null 2>&1 ||
  apt-get "${apt_private[@]}" source --download-only -qq "libunibreak/$UNIBREAK_SUITE" >"$WORK/fetch-libunibreak.log" 2>&1 || true
tarball=$(ls libunibreak_*.orig.tar.* 2>/dev/null | head -n 1)
[ -n "$tarball" ] || { echo "web/deps: libunibreak's source was not fetched" >&2; exit 1; }
index=$(ls "$APT"/lists/*_"$UNIBREAK_SUITE"_main_source_Sources* | head -n 1)
want=$(awk -v f="$tarball" '
  /^Package: / { in_pkg = ($2 == "libunibreak") }
  in_pkg && /^Checksums-Sha256:/ { in_sums = 1; next }
  in_sums && /^ / { if ($3 == f) { print $1; exit } ; next }
  { in_sums = 0 }' < <(case $index in *.lz4) lz4cat "$index" ;; *.gz) zcat "$index" ;; *.xz) xzcat "$index" ;; *) cat "$index" ;; esac))
got=$(sha256sum "$tarball" | cut -d' ' -f1)
if [ -z "$want" ] || [ "$want" != "$got" ]; then
  echo "web/deps: $tarball does not match the archive's SHA256 (${want:-none listed})" >&2
  exit 1
fi
rm -rf "$WORK/unibreak" && mkdir "$WORK/unibreak" && tar -xf "$tarball" -C "$WORK/unibreak" --strip-components=1

dir_of() { find "$SRC" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# A CMake build of one source into SET, static, with FLAGS alone: a Release build's own flags
# (-O3) would come after them and win, so they are set to -DNDEBUG only. The build is verbose,
# so that its log in SET/logs shows every compile line.
cmake_lib() {
  local src=$1; shift
  local name
  name=$(basename "$src")
  local b="$WORK/build-$name" log="$SET/logs/$name.log"
  [ -f "$b.done" ] && return 0
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$SET" -DCMAKE_PREFIX_PATH="$SET" -DCMAKE_FIND_ROOT_PATH="$SET" \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -Wno-dev "$@" >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; exit 1; }
  cmake --build "$b" -j"$JOBS" -v >>"$log" 2>&1 && cmake --install "$b" >>"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; exit 1; }
  touch "$b.done"
}

# A build of a source's C files straight into one archive (for sources whose own build does not
# work here: zlib's dfsg source names a win32/ folder it lacks, libunibreak has no CMake build).
cc_lib() {
  local name=$1 src=$2; shift 2
  local objs=() f compile log="$SET/logs/$name.log"
  mkdir -p "$WORK/obj-$name"
  : >"$log"
  for f in "$@"; do
    # shellcheck disable=SC2206 # FLAGS is a list of flags
    compile=(emcc $FLAGS -DNDEBUG -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$src" -c "$src/$f"
      -o "$WORK/obj-$name/${f//\//_}.o")
    echo "${compile[*]}" >>"$log"
    "${compile[@]}" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
    objs+=("$WORK/obj-$name/${f//\//_}.o")
  done
  rm -f "$SET/lib/lib$name.a"
  emar rcs "$SET/lib/lib$name.a" "${objs[@]}"
}

mkdir -p "$SET/lib" "$SET/include"

zsrc=$(dir_of zlib)
cc_lib z "$zsrc" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
  infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$SET/include/"

cmake_lib "$(dir_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$SET/lib/libz.a" -DZLIB_INCLUDE_DIR="$SET/include"

cmake_lib "$(dir_of freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$SET/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$SET/include"

cmake_lib "$(dir_of harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_HAVE_ICU=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF

cmake_lib "$(dir_of libsdl2)" -DSDL_TEST=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON

cmake_lib "$(dir_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON

cmake_lib "$(dir_of libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_INSTALL=ON

usrc="$WORK/unibreak/src"
cc_lib unibreak "$usrc" $(cd "$usrc" && ls *.c | grep -v -e '^filter_dup' -e '^test')
cp "$usrc"/linebreak.h "$usrc"/linebreakdef.h "$usrc"/unibreakbase.h "$usrc"/unibreakdef.h \
  "$usrc"/graphemebreak.h "$usrc"/wordbreak.h "$SET/include/" 2>/dev/null || cp "$usrc"/*.h "$SET/include/"

# What was built, for the site's licences list: each source's name, version and copyright file.
{
  for src in "${SOURCES[@]}"; do
    d=$(dir_of "$src")
    echo "$(basename "$d")"
  done
  echo "libunibreak-$(basename "$tarball" | sed 's/^libunibreak_//; s/\.orig\.tar\..*//')"
} >"$SET/sources.txt"
mkdir -p "$SET/copyright"
for src in "${SOURCES[@]}"; do
  d=$(dir_of "$src")
  [ -f "$d/debian/copyright" ] && cp "$d/debian/copyright" "$SET/copyright/$src"
done
cp "$WORK/unibreak/LICENCE" "$SET/copyright/libunibreak" 2>/dev/null ||
  cp "$WORK/unibreak/LICENSE" "$SET/copyright/libunibreak" 2>/dev/null || true

echo "$KEY" >"$SET/stamp"
rm -rf "$WORK"
echo "web/deps: done ($(du -sh "$SET/lib" | cut -f1) of libraries)" >&2
echo "$SET" >&9
