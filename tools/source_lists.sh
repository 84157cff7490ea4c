#!/usr/bin/env bash
# Prints deb-src entries, in deb822 form, for every Debian entry of this
# machine's apt sources (one-line sources.list files and deb822 .sources files
# alike): same archives, suites, components and keys. Entries for other
# releases than this machine's are left out, so third-party archives without
# sources do not break apt-get update.
set -euo pipefail

# Another root than / (for the tests): FESTCARD_SYSTEM_ROOT.
root=${FESTCARD_SYSTEM_ROOT:-}
. "$root/etc/os-release"
release=${VERSION_CODENAME:?}
apt_dir=$root/etc/apt

# One-line form: deb [options] uri suite components...
one_line() {
    sed -e 's/#.*//' "$@" | awk -v release="$release" '
        $1 != "deb" { next }
        {
            i = 2; options = ""
            if ($2 ~ /^\[/) {
                while (i <= NF && $i !~ /\]$/) { options = options " " $i; i++ }
                options = options " " $i; i++
            }
            uri = $i; suite = $(i + 1)
            if (index(suite, release) != 1) next
            components = ""
            for (j = i + 2; j <= NF; j++) components = components " " $j
            print "Types: deb-src"
            print "URIs: " uri
            print "Suites: " suite
            print "Components:" components
            gsub(/[][]/, "", options)
            n = split(options, opts, " ")
            for (k = 1; k <= n; k++)
                if (opts[k] ~ /^signed-by=/) print "Signed-By: " substr(opts[k], 11)
            print ""
        }'
}

# deb822 form: stanzas separated by blank lines; keep those of type deb.
stanzas() {
    awk -v release="$release" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites_ok) {
                print "Types: deb-src"
                for (k = 1; k <= n; k++) print fields[k]
                print ""
            }
            types = ""; enabled = ""; suites_ok = 0; n = 0
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
        /^Enabled:/ { enabled = tolower($2); next }
        /^Suites:/ { for (k = 2; k <= NF; k++) if (index($k, release) == 1) suites_ok = 1 }
        { fields[++n] = $0 }
        END { flush() }' "$@"
}

lists=()
[ -f "$apt_dir/sources.list" ] && lists+=("$apt_dir/sources.list")
for list in "$apt_dir"/sources.list.d/*.list; do
    [ -f "$list" ] && [ "$(basename "$list")" != festcard-deb-src.list ] && lists+=("$list")
done
[ ${#lists[@]} -gt 0 ] && one_line "${lists[@]}"

for file in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "$(basename "$file")" != festcard-deb-src.sources ] && stanzas "$file"
done
exit 0
