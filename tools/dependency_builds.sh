# Functions of the builds of the card's libraries from Debian's own source
# packages (tools/windows/dependencies.sh, tools/portable/dependencies.sh),
# sourced by each. Each build installs into a prefix of its own under a
# cache, named after the source version and a digest of its settings, so a
# second run finds it there and builds nothing. Each prefix keeps its source
# package's licence notices in share/licenses/PACKAGE/ (tools/licences.py).
#
# The sourcing script sets: top (the source tree), cache, unpacked (where
# the sources are unpacked, under the cache) and builds (its name in the log
# and in tools/licences.py's table: windows or portable).
# shellcheck shell=bash disable=SC2154

log() { echo "$builds dependencies: $*" >&2; }

# The version apt-get source would fetch, from the name of its .dsc.
source_version() {
    apt-get source --print-uris --only-source "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n 1
}

# cache_prefix NAME PACKAGE < SETTINGS: the cache folder of PACKAGE's build
# with those settings (the cache key: all the script chooses to name).
cache_prefix() {
    local name=$1 package=$2 version digest
    version=$(source_version "$package")
    [ -n "$version" ] || {
        log "apt-get source knows no $package"
        exit 1
    }
    digest=$(sha256sum | cut -c1-12)
    echo "$cache/$name-$version-$digest"
}

# fetch PACKAGE DIR: unpacks the source package into DIR, printing its tree.
fetch() { "$top/tools/debian_source.sh" "$1" "$2"; }

# keep_notices TREE PREFIX PACKAGE: the notices into the prefix, before the
# build, so that a missing one stops it at once.
keep_notices() { python3 "$top/tools/licences.py" keep "$builds" "$@"; }

# Dates a build writes (libjpeg-turbo's version string, Qt's) are the source
# package's own.
source_date() { dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp; }

# open_cache: the cache made, held by this run alone, and apt able to fetch
# sources. Asking whether the cache is ready comes before, and writes nothing.
open_cache() {
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9
    "$top/tools/debian_source.sh" --lists
}

# complete_notices NAME PREFIX PACKAGE: a prefix built before tools/licences.py
# named some of PACKAGE's notices gets them from the source package of the
# version it keeps, unpacked as for its build; nothing is built again.
complete_notices() {
    local name=$1 prefix=$2 package=$3 version tree started=$SECONDS
    python3 "$top/tools/licences.py" missing "$builds" "$prefix" "$package" >/dev/null && return
    log "keeping the notices of $package that $prefix lacks"
    version=$(cat "$prefix/share/licenses/$package/version" 2>/dev/null || true)
    tree=$(fetch "$package${version:+=$version}" "$unpacked/$name")
    keep_notices "$tree" "$prefix" "$package"
    rm -rf "${unpacked:?}/$name"
    log "$package's notices kept in $((SECONDS - started)) s"
}

# ensure NAME PREFIX BUILDER PACKAGE: BUILDER PREFIX builds and installs
# PACKAGE into PREFIX, unless the cache has it complete already, and its
# notices are made complete; prints PREFIX.
ensure() {
    local name=$1 prefix=$2 builder=$3 package=$4
    if [ ! -e "$prefix/.complete" ]; then
        log "building $name into $prefix"
        rm -rf "$prefix"
        local started=$SECONDS
        "$builder" "$prefix"
        touch "$prefix/.complete"
        rm -rf "${unpacked:?}/$name"
        log "$name built in $((SECONDS - started)) s"
    fi
    complete_notices "$name" "$prefix" "$package"
    echo "$prefix"
}
