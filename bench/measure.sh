# Sourced by the benchmarks: how many threads the programs hash on, the machine's hashing
# limit on that many cores, the releases they measure and the timing of a command over
# several warm runs. The sourcing script sets $build to the build folder first.

# The programs hash on the CPUs they may run on, at most 8 (kMostHashWorkers in
# platform/ordered_hashing.h).
hash_workers() {
    local cpus
    cpus=$(nproc)
    echo $((cpus < 8 ? cpus : 8))
}

# Seconds per GiB of SHA-256 on $1 cores at once: `openssl speed -multi $1` over 16 KiB
# blocks (the largest it measures; the programs read a file whole, or in 1 MiB chunks).
hashing_seconds_per_gib() {
    openssl speed -seconds 3 -bytes 16384 -multi "$1" sha256 2>/dev/null |
        awk '$1 == "sha256" { rate = $NF; sub(/k$/, "", rate); printf "%.4f", 1073741824 / (rate * 1000) }'
}

# Seconds that hashing $1 bytes takes at $2 seconds per GiB.
hashing_seconds() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.3f", b / 1073741824 * s }'; }

# The total size in bytes of the files under the folder $1.
bytes_under() { find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { print total + 0 }'; }

now_ns() { date +%s%N; }

# Runs the command $1 times after its preparation ${prepare:-true}, each time timed without
# the preparation; prints the minimum and the median wall time in seconds.
time_runs() {
    local runs="$1" start end
    shift
    local times=()
    for ((run = 0; run < runs; run++)); do
        "${prepare:-true}"
        start=$(now_ns)
        "$@" >/dev/null
        end=$(now_ns)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.3f %.3f\n", t[1] / 1e9, t[int((NR + 1) / 2)] / 1e9 }'
}

# $1 / $2 with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One row of a benchmark's table: a label, the minimum and the median (either may be "-"),
# and a remark such as a ratio.
row() { printf '  %-34s %9s %9s   %s\n' "$1" "$2" "$3" "${4:-}"; }

# Copies the built helper to $1, code-signed with the development identity.
copy_signed_helper() {
    cp "$build/helper/velmora-helper" "$1"
    "$build/tools/codesign/codesign" --sign "$build/dev-keys/codesign/leaf-key.pem" \
        --certs "$build/dev-keys/codesign/leaf-chain.pem" "$1"
}

# Fills the folder $1 with a release of $3 files (default 2,000) totalling about $2 MiB: the
# signed helper, a one-line host script, and files
# of pseudo-random bytes of equal size, 100 per folder.
make_release() {
    local root="$1" count=$((${3:-2000} - 2))
    mkdir -p "$root/native" "$root/host" "$root/data"
    copy_signed_helper "$root/native/velmora-helper"
    echo '// host' >"$root/host/bootstrap.jsx"
    local each=$((($2 * 1048576 - $(stat -c %s "$root/native/velmora-helper") - 8) / count))
    head -c $((each * count)) \
        < <(openssl enc -aes-128-ctr -pass pass:velmora -nosalt -pbkdf2 </dev/zero 2>/dev/null) |
        split -b "$each" -a 5 -d - "$root/data/f"
    local group
    for ((group = 0; group <= (count - 1) / 100; group++)); do
        mkdir "$root/data/d$group"
        mv "$root/data/f$(printf %03d "$group")"* "$root/data/d$group/"
    done
}
